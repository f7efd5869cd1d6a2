#pragma once
// Paints a shape of the kit: its fill, then its border drawn inside the shape's edge.
#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace vazadar {

struct KitShape {
    KitShape() = delete;
    static void paint(QPainter& painter, const QPainterPath& shape, const QBrush& fill, const QColor& border,
                      double borderWidth = 1);
};

}  // namespace vazadar
