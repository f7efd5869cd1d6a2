#include "Vazadar/VazadarUI/Onboarding/AgentInstallRow.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/AgentEnabledSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnbCheck.hpp"

namespace vazadar {

namespace {

void setOpacity(QWidget* widget, double opacity) {
    if (opacity >= 1) return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

}  // namespace

SessionActivity AgentInstallRow::orbActivity(const OnboardingAgent& agent) {
    if (!agent.enabled) return SessionActivity::offline;
    return agent.needsInstall() ? SessionActivity::idle : SessionActivity::done;
}

AgentInstallRow::AgentInstallRow(const OnboardingAgent& agent, bool canToggle, Calls calls,
                                 std::shared_ptr<OrbStillSource> orbs, QWidget* parent)
    : QWidget(parent), agent_(agent), calls_(std::move(calls)) {
    const Theme& theme = Theme::dark();
    const auto& palette = KitPalettes::palette(agent.descriptor.palette);
    const QString name = QString::fromStdString(agent.descriptor.displayName);
    setAccessibleName(name);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);

    orb_ = new AgentOrbMark(agent.descriptor, orbActivity(agent), 28, std::move(orbs));
    setOpacity(orb_, agent.enabled ? 1.0 : 0.5);
    row->addWidget(orb_);

    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(OnbCheck::label(name, KitFonts::text(13, QFont::DemiBold), agent.enabled ? theme.text : theme.dim, false));
    detail_ = OnbCheck::label(QString::fromStdString(agent.detailLine()), KitFonts::mono(10.5), theme.faint, false);
    detail_->setMinimumWidth(0);
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Off, the line keeps its place but shows nothing.
    if (!agent.enabled) {
        QPalette clear = detail_->palette();
        clear.setColor(QPalette::WindowText, Qt::transparent);
        detail_->setPalette(clear);
        detail_->setAccessibleName(QString());
    }
    lines->addWidget(detail_);
    // The texts give way to the buttons; the detail line is cut at its end.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->setMinimumWidth(0);
    setOpacity(texts, agent.enabled ? 1.0 : 0.6);
    row->addWidget(texts, 1);
    row->addSpacing(6);

    if (agent.enabled) {
        if (agent.needsInstall()) {
            install_ = new ConsoleButton(agent.busy ? QStringLiteral("Installing\u2026") : QStringLiteral("Install"),
                                         ButtonKind::secondary);
            install_->setCompact(true);
            install_->setEnabled(!agent.busy && agent.found);
            QObject::connect(install_, &QAbstractButton::clicked, this, [this] {
                const auto& a = agent_;
                if (a.enabled && !OnboardingAgent::isZeroInstall(a.kind()) && !OnboardingAgent::isInstalledLike(a.status) &&
                    a.found && !a.busy && calls_.install)
                    calls_.install();
            });
            row->addWidget(install_);
        } else {
            const QColor tag = KitPalettes::thinkingTagColour(palette, theme);
            status_ = OnbCheck::label(QStringLiteral("\u2713 ") + QString::fromStdString(agent.statusLabel()),
                                      KitFonts::text(11.5, QFont::DemiBold), tag, false);
            row->addWidget(status_);
        }
    }
    if (agent.showsRemove()) {
        remove_ = new ConsoleButton(QStringLiteral("Remove"), ButtonKind::secondary);
        remove_->setCompact(true);
        remove_->setEnabled(!agent.busy);
        QObject::connect(remove_, &QAbstractButton::clicked, this, [this] {
            if (agent_.showsRemove() && !agent_.busy && calls_.remove) calls_.remove();
        });
        row->addWidget(remove_);
    }
    switch_ = new AgentEnabledSwitch(agent.descriptor, agent.enabled, [this](bool on) {
        if (calls_.toggle) calls_.toggle(on);
    });
    switch_->setEnabled(canToggle);
    row->addWidget(switch_);
}

void AgentInstallRow::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::dark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.hair, 1));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
}

}  // namespace vazadar
