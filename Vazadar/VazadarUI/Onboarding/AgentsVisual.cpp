#include "Vazadar/VazadarUI/Onboarding/AgentsVisual.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/AdapterBadge.hpp"
#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnbCheck.hpp"
#include "VazadarContracts/Session/HookEventName.hpp"

namespace vazadar {

namespace {

class AgentCard : public QWidget {
public:
    AgentCard(const OnboardingAgent& agent, const std::string& endpointLine, const std::shared_ptr<OrbStillSource>& orbs) {
        const Theme& theme = Theme::dark();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new AdapterBadge(agent.descriptor));
        auto* tag = OnbCheck::label(AgentsVisual::tag(agent.kind()), KitFonts::mono(9.5), theme.faint, false);
        tag->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(tag, 1);
        column->addLayout(header);
        auto* orbRow = new QHBoxLayout;
        orbRow->setSpacing(8);
        for (const auto activity : {SessionActivity::thinking, SessionActivity::tool, SessionActivity::waitingPermission,
                                    SessionActivity::done})
            orbRow->addWidget(new AgentOrbMark(agent.descriptor, activity, 34, orbs));
        orbRow->addStretch(1);
        column->addLayout(orbRow);
        auto* line = OnbCheck::label(AgentsVisual::readLine(agent.kind(), endpointLine), KitFonts::mono(9.5), theme.faint, true);
        column->addWidget(line);
        if (!agent.enabled) {
            auto* effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0.35);
            setGraphicsEffect(effect);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::dark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.hair, 1));
        painter.setBrush(theme.well);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

}  // namespace

QString AgentsVisual::accessibilityLabel(const std::vector<OnboardingAgent>& agents) {
    QStringList names;
    for (const auto& agent : agents)
        if (agent.enabled) names << QString::fromStdString(agent.descriptor.displayName);
    return names.join(QStringLiteral(" and "));
}

QString AgentsVisual::tag(const AgentKind& kind) {
    if (OnboardingAgent::isZeroInstall(kind)) return QStringLiteral("Zero-install");
    if (kind == AgentKind::claudeCode) return QStringLiteral("vazadar@vazadar plugin");
    return QStringLiteral("hooks.json");
}

QString AgentsVisual::readLine(const AgentKind& kind, const std::string& endpointLine) {
    if (kind == AgentKind::antigravity) return QStringLiteral("Local conversation index + optional activity hooks");
    if (kind == AgentKind::kimiCode) return QStringLiteral("Local session files + live text");
    if (kind == AgentKind::codex) return QStringLiteral("Thread files + Codex\u2019s own signals");
    const size_t events = kind == AgentKind::claudeCode ? HookEventName::claudeCodeEvents().size()
                                                        : HookEventName::codexEvents().size();
    return QString::number(events) + QStringLiteral(" hooks  \u2192  ") + QString::fromStdString(endpointLine);
}

AgentsVisual::AgentsVisual(const std::vector<OnboardingAgent>& agents, const std::string& endpointLine,
                           std::shared_ptr<OrbStillSource> orbs, QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const auto& agent : agents) column->addWidget(new AgentCard(agent, endpointLine, orbs));
    setAccessibleName(accessibilityLabel(agents));
}

}  // namespace vazadar
