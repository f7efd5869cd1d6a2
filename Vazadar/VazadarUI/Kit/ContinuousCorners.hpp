#pragma once
// A rounded rectangle whose corners ease into the straight sides (no kink in curvature where
// a circular arc would start).
#include <QPainterPath>
#include <QRectF>

namespace vazadar {

QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

}  // namespace vazadar
