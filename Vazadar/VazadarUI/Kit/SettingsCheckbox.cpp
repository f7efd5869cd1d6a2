#include "Vazadar/VazadarUI/Kit/SettingsCheckbox.hpp"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"
#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

SettingsCheckbox::SettingsCheckbox(const QString& label, bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont SettingsCheckbox::labelFont() const { return KitFonts::text(this, 13); }

QSize SettingsCheckbox::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const double width = boxSize + labelGap + metrics.horizontalAdvance(text());
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(boxSize, metrics.height()))));
}

bool SettingsCheckbox::event(QEvent* event) {
    // New fonts or theme: a new width and face.
    if (event->type() == Theme::changeEventType() || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    return QAbstractButton::event(event);
}

void SettingsCheckbox::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SettingsCheckbox::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void SettingsCheckbox::paintEvent(QPaintEvent*) {
    KitOpacity::paint(*this, isEnabled() ? 1.0 : 0.45, [this](QPainter& painter) { paintFace(painter); });
}

void SettingsCheckbox::paintFace(QPainter& painter) {
    const Theme theme = Theme::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double boxX = rtl ? width() - boxSize : 0;
    const QRectF box(boxX, (height() - boxSize) / 2, boxSize, boxSize);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    if (isChecked()) {
        painter.fillPath(shape, theme.gold);
        QPen tick(theme.onGold, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        QPainterPath check;
        check.moveTo(box.left() + 4, box.center().y() + 0.5);
        check.lineTo(box.left() + 7, box.bottom() - 4.5);
        check.lineTo(box.right() - 3.5, box.top() + 4.5);
        painter.drawPath(check);
    } else {
        KitShape::paint(painter, shape, theme.controlFill(), theme.hairStrong);
    }
    if (keyboardFocus_ && hasFocus()) {
        painter.setPen(QPen(theme.gold, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 5.5, 5.5);
    }
    painter.setPen(theme.text);
    painter.setFont(labelFont());
    const double labelX = rtl ? 0 : boxSize + labelGap;
    const QRectF label(labelX, 0, width() - boxSize - labelGap, height());
    painter.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

}  // namespace vazadar
