#include "Vazadar/VazadarUI/Kit/BusyIndicator.hpp"

#include <QPainter>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

BusyIndicator::BusyIndicator(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Busy"));
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.5, size_ / 8);
    const QRectF box = QRectF(rect()).adjusted(line, line, -line, -line);
    QColor track = theme.secondaryText();
    track.setAlphaF(track.alphaF() * 0.25);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(box);
    painter.setPen(QPen(theme.secondaryText(), line, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, (90 - angle_) * 16, -100 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

}  // namespace vazadar
