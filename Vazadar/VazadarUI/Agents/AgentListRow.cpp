#include "Vazadar/VazadarUI/Agents/AgentListRow.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Agents/AgentColourCard.hpp"
#include "Vazadar/VazadarApp/Agents/AgentIntegrationCard.hpp"
#include "Vazadar/VazadarUI/Kit/AgentEnabledSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

QColor pillColour(const AgentPaneModel& agent, const Theme& theme) {
    const auto palette = AgentsPageStyle::palette(AgentColourCard::effectiveSpec(agent, std::nullopt));
    using C = AgentStatusPill::Colour;
    switch (AgentStatusPill::make(agent).colour) {
        case C::thinkingTag: return AgentsPageStyle::tag(*palette, SessionActivity::thinking, theme);
        case C::waitingTag: return AgentsPageStyle::tag(*palette, SessionActivity::waitingPermission, theme);
        case C::oxblood: return theme.oxblood;
        case C::dim: return theme.dim;
        case C::faint: return theme.faint;
    }
    return theme.faint;
}

}  // namespace

AgentListRow::AgentListRow(const AgentPaneModel& agent, bool selected, const Theme& theme,
                           std::shared_ptr<OrbStillSource> orbs, std::function<void()> select,
                           std::function<void(bool)> toggle, QWidget* parent)
    : TintedPanel({9, selected ? theme.selectedFill() : QColor(Qt::transparent), Qt::transparent, 0}, parent),
      selected_(selected),
      select_(std::move(select)) {
    using S = AgentsPageStyle;
    setObjectName(S::q("AgentRow:" + agent.id().rawValue));
    setAccessibleName(S::q(agent.descriptor.displayName + ", " + agent.statusSummary()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(11);
    auto descriptor = agent.descriptor;
    descriptor.palette = AgentColourCard::effectiveSpec(agent, std::nullopt);
    auto* orb = new AgentOrbMark(descriptor, agent.orbActivity(), 32, std::move(orbs));
    if (!agent.enabled) {
        auto* fade = new QGraphicsOpacityEffect(orb);
        fade->setOpacity(0.6);
        orb->setGraphicsEffect(fade);
    }
    row->addWidget(orb);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(4);
    const bool enabled = agent.enabled;
    labels->addWidget(S::text(agent.descriptor.displayName, 14,
                              [enabled](const Theme& t) { return enabled ? t.text : t.dim; },
                              selected ? QFont::DemiBold : QFont::Normal));
    const QColor colour = pillColour(agent, theme);
    const bool lit = AgentStatusPill::make(agent).lit;
    QColor fill = colour, border = colour;
    fill.setAlphaF(lit ? (theme.isDark ? 0.14 : 0.12) : 0);
    border.setAlphaF(lit ? 0.4 : 0.3);
    auto* capsule = new TintedPanel({8, fill, border, 0.5});
    auto* capsuleRow = new QHBoxLayout(capsule);
    capsuleRow->setContentsMargins(6, 1, 6, 1);
    pill_ = S::text(agent.statusSummary(), 9.5, [colour](const Theme&) { return colour; }, QFont::DemiBold, true);
    capsuleRow->addWidget(pill_);
    capsule->setFixedHeight(16);
    labels->addWidget(capsule, 0, Qt::AlignLeft);
    row->addLayout(labels, 1);
    row->addSpacing(4);
    toggle_ = new AgentEnabledSwitch(descriptor, agent.enabled, std::move(toggle));
    toggle_->setAccessibleName(S::q(agent.descriptor.displayName));
    row->addWidget(toggle_);
}

void AgentListRow::activate() {
    if (select_) select_();
}

void AgentListRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) activate();
}

}  // namespace vazadar
