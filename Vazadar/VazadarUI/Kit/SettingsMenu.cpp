#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

// Menu item texts treat "&" as a mnemonic marker; titles show it as written.
QString menuText(QString title) { return title.replace(u'&', QStringLiteral("&&")); }

}  // namespace

SettingsMenu::SettingsMenu(const QString& label, std::vector<Option> options, KitBinding<QVariant> selection,
                           double width, QWidget* parent)
    : QToolButton(parent), options_(std::move(options)), selection_(std::move(selection)), width_(width) {
    setAccessibleName(label);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(this);
    group_ = new QActionGroup(menu);
    // Exclusive, and nothing checked while the stored value matches no option.
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (size_t i = 0; i < options_.size(); ++i) {
        auto* action = menu->addAction(menuText(options_[i].second));
        action->setCheckable(true);
        group_->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] {
            if (selection_.set) selection_.set(options_[i].first);
            refresh();
        });
        actions_.push_back(action);
    }
    setMenu(menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

QString SettingsMenu::currentTitle() const {
    if (!selection_.get) return {};
    const QVariant current = selection_.get();
    for (const auto& [value, title] : options_)
        if (value == current) return title;
    return {};
}

void SettingsMenu::refresh() {
    const QVariant current = selection_.get ? selection_.get() : QVariant();
    bool marked = false;
    for (size_t i = 0; i < actions_.size(); ++i) {
        const bool on = !marked && options_[i].first == current;
        marked = marked || on;
        actions_[i]->setChecked(on);
    }
    update();
}

QSize SettingsMenu::sizeHint() const { return QSize(int(width_), 32); }

void SettingsMenu::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 9);
    KitShape::paint(painter, shape, theme.isDark ? theme.well : theme.surface, theme.hairStrong);
    constexpr double inset = 12, chevron = 10, gap = 8;
    const QRectF inner = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    painter.setPen(theme.text);
    painter.setFont(KitFonts::text(this, 14));
    const QRectF titleBox = inner.adjusted(0, 0, -(chevron + gap), 0);
    painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(currentTitle(), Qt::ElideRight, int(titleBox.width())));
    const QRectF chevronBox(inner.right() - chevron, inner.center().y() - chevron / 2, chevron, chevron);
    KitSymbols::paint(painter, "chevron.down", chevronBox, theme.secondaryText(), 1.4);
}

}  // namespace vazadar
