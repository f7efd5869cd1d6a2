#include "Vazadar/VazadarUI/Agents/AccessBanner.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Agents/AgentColourCard.hpp"
#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

TintedPanel::Look look(const AgentPaneModel& agent, const Theme& theme) {
    const auto palette = AgentsPageStyle::palette(AgentColourCard::effectiveSpec(agent, std::nullopt));
    QColor tint = AgentsPageStyle::glow(*palette, SessionActivity::waitingPermission), border = tint;
    tint.setAlphaF(theme.isDark ? 0.10 : 0.12);
    border.setAlphaF(0.45);
    return {12, tint, border, 1};
}

}  // namespace

AccessBanner::AccessBanner(const AgentPaneModel& agent, const Theme& theme, std::shared_ptr<OrbStillSource> orbs,
                           std::function<void()> allow, std::function<void()> deny, QWidget* parent)
    : TintedPanel(look(agent, theme), parent) {
    using S = AgentsPageStyle;
    setObjectName(QStringLiteral("AccessBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(12);
    auto descriptor = agent.descriptor;
    descriptor.palette = AgentColourCard::effectiveSpec(agent, std::nullopt);
    row->addWidget(new AgentOrbMark(descriptor, SessionActivity::waitingPermission, 28, std::move(orbs)));
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* title = S::text(agent.descriptor.displayName + " wants to show sessions", 13, [](const Theme& t) { return t.text; },
                          QFont::DemiBold);
    title->setObjectName(QStringLiteral("AccessBannerTitle"));
    labels->addWidget(title);
    const auto dim = [](const Theme& t) { return t.dim; };
    labels->addWidget(S::text("Registered through the Adapter API. Hidden until you allow it.", 11.5, dim, QFont::Normal,
                              false, true));
    if (auto note = AgentColourCard::extrasNote(agent))
        labels->addWidget(S::text(*note, 11.5, dim, QFont::Normal, false, true));
    row->addLayout(labels, 1);
    row->addSpacing(8);
    deny_ = new SettingsButton(QStringLiteral("Deny"), SettingsButtonKind::secondary, {.large = true});
    allow_ = new SettingsButton(QStringLiteral("Allow"), SettingsButtonKind::secondary, {.large = true});
    QObject::connect(deny_, &QAbstractButton::clicked, deny_, [deny] { deny(); });
    QObject::connect(allow_, &QAbstractButton::clicked, allow_, [allow] { allow(); });
    row->addWidget(deny_);
    row->addWidget(allow_);
}

}  // namespace vazadar
