#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"

#include <algorithm>

namespace vazadar {

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    return unevenRoundedRect(rect, {radius, radius, radius, radius}, CornerStyle::continuous);
}

QPainterPath unevenRoundedRect(const QRectF& rect, const CornerRadii& radii, CornerStyle style) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double cap = std::min(rect.width(), rect.height()) / 2;
    // A continuous corner starts 1.28 radii from the corner point and bends on one cubic
    // curve; a circular one is a quarter arc.
    auto reachOf = [&](double r) {
        r = std::max(0.0, r);
        return std::min(style == CornerStyle::continuous ? r * 1.28 : r, cap);
    };
    const double tl = reachOf(radii.topLeft), tr = reachOf(radii.topRight), br = reachOf(radii.bottomRight),
                 bl = reachOf(radii.bottomLeft);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // The curve from `from` to `to` around the corner point `corner`.
    auto corner = [&](double reach, QPointF from, QPointF cornerPoint, QPointF to) {
        if (reach <= 0) {
            path.lineTo(cornerPoint);
            return;
        }
        path.lineTo(from);
        const double pull = style == CornerStyle::continuous ? 0.28 : 0.447715;  // 1 - 0.552285 for arcs
        path.cubicTo(from + (cornerPoint - from) * (1 - pull), to + (cornerPoint - to) * (1 - pull), to);
    };
    path.moveTo(l + tl, t);
    corner(tr, {r - tr, t}, {r, t}, {r, t + tr});
    corner(br, {r, b - br}, {r, b}, {r - br, b});
    corner(bl, {l + bl, b}, {l, b}, {l, b - bl});
    corner(tl, {l, t + tl}, {l, t}, {l + tl, t});
    path.closeSubpath();
    return path;
}

}  // namespace vazadar
