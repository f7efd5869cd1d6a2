#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"

#include <QImage>

namespace vazadar {

double KitOpacity::ofButton(const QAbstractButton& button) {
    if (!button.isEnabled()) return 0.45;
    return button.isDown() ? 0.75 : 1.0;
}

void KitOpacity::paint(QWidget& widget, double opacity, const std::function<void(QPainter&)>& draw) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity >= 1) {
        draw(painter);
        return;
    }
    const qreal ratio = widget.devicePixelRatioF();
    QImage layer((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        draw(inner);
    }
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), layer);
}

}  // namespace vazadar
