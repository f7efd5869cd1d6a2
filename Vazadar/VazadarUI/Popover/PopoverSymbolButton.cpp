#include "Vazadar/VazadarUI/Popover/PopoverSymbolButton.hpp"

#include <QPainter>

#include <cmath>

namespace vazadar {

PopoverSymbolButton::PopoverSymbolButton(const QString& spokenLabel, double side, double symbol, double stroke,
                                         QWidget* parent)
    : QAbstractButton(parent), side_(side), symbol_(symbol), stroke_(stroke) {
    setAccessibleName(spokenLabel);
    setToolTip(spokenLabel);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const int length = static_cast<int>(std::ceil(side_));
    setFixedSize(length, length);
}

void PopoverSymbolButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize PopoverSymbolButton::sizeHint() const {
    const int length = static_cast<int>(std::ceil(side_));
    return {length, length};
}

void PopoverSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor ink = color_;
    if (isDown()) ink.setAlphaF(ink.alphaF() * 0.6);
    painter.setPen(QPen(ink, stroke_, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = QRectF(rect()).center();
    const double half = symbol_ * 0.38;
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

}  // namespace vazadar
