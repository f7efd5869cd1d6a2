#include "Vazadar/VazadarUI/Settings/SidebarItem.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {
constexpr double sideInset = 12, verticalInset = 9, iconBox = 18, gap = 12, titleSize = 14;
}  // namespace

SidebarItem::SidebarItem(SettingsTab tab, bool selected, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    const QString title = QString::fromUtf8(SettingsTabs::title(tab).data(), qsizetype(SettingsTabs::title(tab).size()));
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setSelected(bool selected) {
    setChecked(selected);
    update();
}

QSize SidebarItem::sizeHint() const {
    const QFontMetricsF metrics(KitFonts::text(this, titleSize, QFont::DemiBold));
    const double height = std::max(iconBox, metrics.height()) + 2 * verticalInset;
    const double width = 2 * sideInset + iconBox + gap + metrics.horizontalAdvance(text());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void SidebarItem::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    const bool on = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (on) painter.fillPath(continuousRoundedRect(box, 8), theme.selectedFill());
    const QRectF icon(sideInset, box.center().y() - iconBox / 2, iconBox, iconBox);
    // A symbol at 14 points fills about 15 of its 18-point frame.
    const double glyph = 15;
    KitSymbols::paint(painter, SettingsTabs::symbol(tab_),
                      QRectF(icon.center().x() - glyph / 2, icon.center().y() - glyph / 2, glyph, glyph),
                      on ? theme.gold : theme.secondaryText());
    painter.setPen(on ? theme.text : theme.labelText());
    painter.setFont(KitFonts::text(this, titleSize, on ? QFont::DemiBold : QFont::Normal));
    painter.drawText(box.adjusted(sideInset + iconBox + gap, 0, -sideInset, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vazadar
