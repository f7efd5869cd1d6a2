#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace vazadar {

StatusDot::StatusDot(QColor colour, double size, bool glowing, QWidget* parent)
    : QWidget(parent), colour_(colour), size_(size), glowing_(glowing) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void StatusDot::setColour(QColor colour) {
    colour_ = colour;
    update();
}

void StatusDot::setGlowing(bool glowing) {
    glowing_ = glowing;
    update();
}

QSize StatusDot::sizeHint() const {
    // Room for the halo around the dot, whether or not it glows, so a dot keeps its place.
    const int side = int(std::ceil(size_ + 2 * glowRadius));
    return QSize(side, side);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = size_ / 2;
    if (glowing_) {
        // A shadow of the dot's colour without offset, blurred by the glow radius.
        QRadialGradient glow(centre, radius + glowRadius);
        QColor inner = colour_;
        inner.setAlphaF(float(glowOpacity * colour_.alphaF()));
        QColor outer = colour_;
        outer.setAlphaF(0);
        glow.setColorAt(radius / (radius + glowRadius), inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius + glowRadius, radius + glowRadius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace vazadar
