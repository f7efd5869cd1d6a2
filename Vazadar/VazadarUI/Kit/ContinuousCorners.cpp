#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"

#include <algorithm>

namespace vazadar {

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    // Each corner starts 1.28 radii from the corner point and bends on one cubic curve.
    const double reach = std::min({radius * 1.28, rect.width() / 2, rect.height() / 2});
    const double pull = reach * 0.28;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - pull, t, r, t + pull, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - pull, r - pull, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + pull, b, l, b - pull, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + pull, l + pull, t, l + reach, t);
    path.closeSubpath();
    return path;
}

}  // namespace vazadar
