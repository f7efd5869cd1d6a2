#include "Vazadar/VazadarUI/Agents/CalloutCard.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

TintedPanel::Look look(const AgentNotices::Callout& c, const OrbPalette& palette, const Theme& theme) {
    QColor glow = AgentsPageStyle::glow(palette, c.highlighted ? SessionActivity::waitingPermission : SessionActivity::thinking);
    QColor fill = glow, border = glow;
    fill.setAlphaF(theme.isDark ? 0.08 : 0.07);
    border.setAlphaF(c.highlighted ? 0.38 : 0.22);
    return {10, fill, border, 1};
}

}  // namespace

CalloutCard::CalloutCard(const AgentNotices::Callout& c, const OrbPalette& palette, const Theme& theme,
                         std::function<void()> press, QWidget* parent)
    : TintedPanel(look(c, palette, theme), parent) {
    using S = AgentsPageStyle;
    const QColor tag = S::tag(palette, c.highlighted ? SessionActivity::waitingPermission : SessionActivity::thinking, theme);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* symbol = S::symbol(c.symbol, 14, tag);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(S::text(c.title, 13, [](const Theme& t) { return t.text; }, QFont::DemiBold));
    column->addWidget(S::text(c.text, 11.5, [](const Theme& t) { return t.dim; }, QFont::Normal, false, true));
    for (size_t i = 0; i < c.steps.size(); ++i) {
        auto* step = new QHBoxLayout;
        step->setSpacing(7);
        auto* number = S::text(std::to_string(i + 1), 10, [](const Theme& t) { return t.faint; }, QFont::DemiBold, true);
        number->setFixedWidth(10);
        step->addWidget(number, 0, Qt::AlignTop);
        step->addWidget(S::text(c.steps[i], 11.5, [](const Theme& t) {
                                    QColor colour = t.text;
                                    colour.setAlphaF(0.9);
                                    return colour;
                                }, QFont::Normal, false, true), 1);
        column->addLayout(step);
    }
    if (c.footer && !c.footer->empty())
        column->addWidget(S::text(*c.footer, 10.5, [](const Theme& t) { return t.faint; }, QFont::Normal, true));
    if (c.button != AgentNotices::Button::none) {
        button_ = new SettingsButton(S::q(c.buttonTitle), SettingsButtonKind::secondary, {.small = true});
        button_->setEnabled(c.buttonEnabled);
        QObject::connect(button_, &QAbstractButton::clicked, button_, [press] {
            if (press) press();
        });
        column->addWidget(button_, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    row->addSpacing(4);
}

}  // namespace vazadar
