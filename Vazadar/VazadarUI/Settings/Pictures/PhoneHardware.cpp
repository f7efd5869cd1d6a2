#include "Vazadar/VazadarUI/Settings/Pictures/PhoneHardware.hpp"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/LayerBlur.hpp"

namespace vazadar::pictures {

namespace {

QColor rgb(int r, int g, int b, double opacity = 1) {
    QColor c(r, g, b);
    c.setAlphaF(float(opacity));
    return c;
}
QColor white(double opacity) { return rgb(255, 255, 255, opacity); }

}  // namespace

QRectF PhoneHardware::screen(double width, double height) {
    return {0.04246 * width, 0.01766 * height, 0.9143 * width, 0.9647 * height};
}

double PhoneHardware::screenRadius(double width, double height) { return 0.1493 * screen(width, height).width(); }

const QImage& PhoneHardware::image(double width, double height, bool dark, double scale) {
    const Drawn wanted{width, height, dark, scale};
    if (drawn_ != wanted) {
        image_ = draw(width, height, dark, scale);
        drawn_ = wanted;
        ++draws_;
    }
    return image_;
}

QImage PhoneHardware::draw(double w, double h, bool dark, double scale) {
    const QSize pixels(int(std::ceil((w + canvasGrowth) * scale)), int(std::ceil((h + canvasGrowth) * scale)));
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (pixels.isEmpty() || w <= 0 || h <= 0) return canvas;
    canvas.setDevicePixelRatio(scale);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(canvasLeft, canvasTop);
    painter.setPen(Qt::NoPen);

    const QRectF body(0.008 * w, 0, 0.984 * w, h);
    const QRectF glass = screen(w, h);
    const double glassRadius = screenRadius(w, h);
    const double bodyRadius = glassRadius + (glass.left() - body.left());
    const QPainterPath bodyPath = continuousRoundedRect(body, bodyRadius);

    {
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        layer.setDevicePixelRatio(scale);
        QPainter shadow(&layer);
        shadow.setRenderHint(QPainter::Antialiasing);
        shadow.translate(canvasLeft, canvasTop);
        shadow.fillPath(bodyPath.translated(0, 0.045 * w), dark ? rgb(0, 0, 0, 0.6) : rgb(40, 30, 20, 0.22));
        shadow.end();
        LayerBlur::apply(layer, 0.05 * w * scale);
        layer.setDevicePixelRatio(scale);
        painter.save();
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), layer);
        painter.restore();
    }

    QLinearGradient buttonFill(QPointF(0, 0), QPointF(w, 0));
    buttonFill.setColorAt(0, rgb(58, 58, 61));
    buttonFill.setColorAt(1, rgb(29, 29, 32));
    for (const QRectF& button : {QRectF(0, 0.208 * h, 0.024 * w, 0.043 * h), QRectF(0, 0.288 * h, 0.024 * w, 0.067 * h),
                                 QRectF(0, 0.38 * h, 0.024 * w, 0.073 * h),
                                 QRectF(0.976 * w, 0.312 * h, 0.024 * w, 0.117 * h)})
        painter.fillPath(continuousRoundedRect(button, 0.008 * w), buttonFill);

    QLinearGradient bodyFill(QPointF(0, 0), QPointF(0, h));
    bodyFill.setColorAt(0, rgb(74, 74, 78));
    bodyFill.setColorAt(0.04, rgb(42, 42, 45));
    bodyFill.setColorAt(0.5, rgb(30, 30, 33));
    bodyFill.setColorAt(1, rgb(44, 44, 47));
    painter.fillPath(bodyPath, bodyFill);

    QLinearGradient rim(QPointF(0, 0), QPointF(0, h));
    rim.setColorAt(0, white(0.28));
    rim.setColorAt(0.5, white(0.06));
    rim.setColorAt(1, white(0.14));
    painter.strokePath(bodyPath, QPen(QBrush(rim), std::max(0.006 * w, 0.75)));

    const double inset = 0.016 * w;
    const QPainterPath bezel = continuousRoundedRect(body.adjusted(inset, inset, -inset, -inset), bodyRadius - inset);
    painter.fillPath(bezel, rgb(5, 5, 6));
    painter.strokePath(bezel, QPen(white(0.06), 0.75));
    painter.end();
    return canvas;
}

}  // namespace vazadar::pictures
