#include "Vazadar/VazadarUI/Kit/KitShape.hpp"

namespace vazadar {

void KitShape::paint(QPainter& painter, const QPainterPath& shape, const QBrush& fill, const QColor& border,
                     double borderWidth) {
    painter.fillPath(shape, fill);
    painter.save();
    // A stroke twice as wide, half of it clipped away: the border lies inside the edge.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(QPen(border, 2 * borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace vazadar
