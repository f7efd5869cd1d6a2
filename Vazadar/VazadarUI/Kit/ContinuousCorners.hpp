#pragma once
// Rounded rectangles: all corners alike or each its own radius, with circular corners or
// continuous ones that ease into the straight sides (no kink in curvature where a circular
// arc would start).
#include <QPainterPath>
#include <QRectF>

namespace vazadar {

enum class CornerStyle { circular, continuous };

struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    bool operator==(const CornerRadii&) const = default;
};

QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
// Each radius is capped at half the shorter side; a radius of 0 or less is a square corner.
QPainterPath unevenRoundedRect(const QRectF& rect, const CornerRadii& radii, CornerStyle style);

}  // namespace vazadar
