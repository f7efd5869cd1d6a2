#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace vazadar {

StatusDot::StatusDot(QColor colour, double size, bool glowing, QWidget* parent)
    : QWidget(parent), colour_(colour), size_(size), glowing_(glowing) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void StatusDot::setColour(QColor colour) {
    colour_ = colour;
    update();
}

QSize StatusDot::sizeHint() const {
    // The glow reaches one dot beyond the dot on each side.
    const int side = int(std::ceil(glowing_ ? size_ * 3 : size_));
    return QSize(side, side);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (glowing_) {
        QRadialGradient glow(centre, size_ * 1.5);
        QColor inner = colour_;
        inner.setAlphaF(0.45);
        QColor outer = colour_;
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, size_ * 1.5, size_ * 1.5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(centre, size_ / 2, size_ / 2);
}

}  // namespace vazadar
