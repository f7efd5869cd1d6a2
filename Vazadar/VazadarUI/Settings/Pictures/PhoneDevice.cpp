#include "Vazadar/VazadarUI/Settings/Pictures/PhoneDevice.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar::pictures {

PhoneDevice::PhoneDevice(QWidget* parent) : DevicePicture(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Phone, live preview of the phone pad"));
}

void PhoneDevice::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

QMargins PhoneDevice::bleed(QSize) const {
    const int side = int(PhoneHardware::canvasLeft);
    const int top = int(PhoneHardware::canvasTop);
    return QMargins(side, top, side, int(PhoneHardware::canvasGrowth) - top);
}

QRectF PhoneDevice::pictureRect() const {
    const QRectF offered = QRectF(offeredRect());
    const double height = std::min(offered.height(), offered.width() / aspect);
    const double width = height * aspect;
    return QRectF(offered.center().x() - width / 2, offered.center().y() - height / 2, width, height);
}

void PhoneDevice::paintEvent(QPaintEvent*) {
    const QRectF picture = pictureRect();
    const double w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& body = hardware_.image(w, h, Theme::of(this).isDark, devicePixelRatioF());
    painter.drawImage(QPointF(picture.left() - PhoneHardware::canvasLeft, picture.top() - PhoneHardware::canvasTop), body);

    painter.translate(picture.topLeft());
    const QRectF screen = PhoneHardware::screen(w, h);
    const QPainterPath glass = continuousRoundedRect(screen, PhoneHardware::screenRadius(w, h));
    if (image_.isNull()) {
        painter.fillPath(glass, Qt::black);
    } else {
        painter.save();
        painter.setClipPath(glass);
        painter.drawImage(screen, image_);
        painter.restore();
    }
    const QRectF island((w - 0.2146 * w) / 2, 0.0331 * h, 0.2146 * w, 0.0392 * h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(island, island.height() / 2, island.height() / 2);
    const double dot = 0.026 * w;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double dotX = rtl ? island.left() + 0.03 * w : island.right() - 0.03 * w - dot;
    painter.setBrush(QColor(16, 24, 42));
    painter.drawEllipse(QRectF(dotX, island.center().y() - dot / 2, dot, dot));
}

}  // namespace vazadar::pictures
