#pragma once
// The pager's page chevron: an open polyline in a square of side d centred on the rectangle
// (moved by `offset`), designed on a 24-unit grid.
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace vazadar {

struct PagerChevron {
    bool next = false;  // pointing right
    std::optional<double> side;  // the rectangle's width when absent
    QPointF offset;

    QPainterPath path(const QRectF& rect) const {
        const double d = side.value_or(rect.width());
        const double u = d / 24;
        const QPointF origin = rect.center() - QPointF(d / 2, d / 2) + offset;
        auto at = [&](double x, double y) { return origin + QPointF(x * u, y * u); };
        QPainterPath p;
        const double tip = next ? 15.5 : 8.5, tail = next ? 9.5 : 14.5;
        p.moveTo(at(tail, 6));
        p.lineTo(at(tip, 12));
        p.lineTo(at(tail, 18));
        return p;
    }
};

}  // namespace vazadar
