#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Vazadar/VazadarUI/Popover/PagerGlyphParts.hpp"

namespace vazadar {

namespace {

int64_t thousandths(double v) { return int64_t(std::llround(v * 1000)); }

template <class Cache, class Key>
auto cached(Cache& cache, const Key& key) -> std::optional<typename decltype(cache.values)::mapped_type> {
    std::lock_guard guard(cache.lock);
    if (auto it = cache.values.find(key); it != cache.values.end()) return it->second;
    return std::nullopt;
}

// Computed with the lock released; a concurrent miss computes an equal value.
template <class Cache, class Key, class Make>
auto lookup(Cache& cache, const Key& key, Make make) {
    if (auto hit = cached(cache, key)) return *hit;
    const auto value = make();
    std::lock_guard guard(cache.lock);
    cache.values[key] = value;
    return value;
}

// Weighted mean of the sample points of a 24-unit square on a 0.05 grid; each point counts
// for the first part that holds it. Each part is filled once into a 480 × 480 mask whose
// pixel centres are the sample points (aliased fills take the pixels whose centres lie
// inside), instead of testing every point against its outline.
QPointF inkCentroid(const std::vector<PagerGlyphPart>& parts) {
    constexpr int side = 480;
    std::vector<QImage> masks;
    for (const auto& part : parts) {
        QImage mask(side, side, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.scale(20, 20);  // design x lands on pixel centre 20x: 0.025 + 0.05 j ↔ j + 0.5
        painter.fillPath(part.region(), Qt::white);
        painter.end();
        masks.push_back(std::move(mask));
    }
    double sx = 0, sy = 0, sq = 0;
    for (int i = 0; i < side; ++i) {
        const double y = 0.025 + 0.05 * i;
        for (int j = 0; j < side; ++j) {
            const double x = 0.025 + 0.05 * j;
            for (size_t k = 0; k < parts.size(); ++k) {
                if (masks[k].constScanLine(i)[j] < 128) continue;
                const double weight = parts[k].weight;
                sx += weight * x, sy += weight * y, sq += weight;
                break;
            }
        }
    }
    if (sq == 0) return {12, 12};
    return {sx / sq, sy / sq};
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

double PagerOpticalCenter::outerTopRadius(double height) {
    const double s = height / 48;
    return std::max(0.0, std::min(9 - 6 * s, 18 * s));
}

double PagerOpticalCenter::outerBottomRadius(PagerBarMetrics::BottomCorners bottomCorners, double height) {
    const double s = height / 48;
    const double b = bottomCorners == PagerBarMetrics::BottomCorners::mockup ? 24 : 13;
    return std::max(0.0, std::min(b - 6 * s, 18 * s));
}

QPointF PagerOpticalCenter::shapeCentroid(const CornerRadii& radii, CornerStyle style, QSizeF size) {
    const std::vector<int64_t> key = {thousandths(size.width()), thousandths(size.height()), thousandths(radii.topLeft),
                                      thousandths(radii.topRight), thousandths(radii.bottomRight),
                                      thousandths(radii.bottomLeft), style == CornerStyle::continuous ? 1000 : 0};
    return lookup(shapes_, key, [&] {
        const double w = size.width(), h = size.height();
        if (!(w > 0 && h > 0)) return QPointF(w / 2, h / 2);
        QPainterPath shape = unevenRoundedRect(QRectF(0, 0, w, h), radii, style);
        shape.setFillRule(Qt::WindingFill);
        // A 240 × 240 mask whose pixel centres are the sample points.
        QImage mask(240, 240, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.scale(240 / w, 240 / h);
        painter.fillPath(shape, Qt::white);
        painter.end();
        double sx = 0, sy = 0;
        int64_t n = 0;
        for (int i = 0; i < 240; ++i) {
            const double y = h / 240 * (i + 0.5);
            const uchar* row = mask.constScanLine(i);
            for (int j = 0; j < 240; ++j) {
                if (row[j] < 128) continue;
                sx += w / 240 * (j + 0.5), sy += y, ++n;
            }
        }
        return n == 0 ? QPointF(w / 2, h / 2) : QPointF(sx / double(n), sy / double(n));
    });
}

QPointF PagerOpticalCenter::chevronCentroid(double strokeWidth, bool next) {
    double cx = 0;
    {
        // Held while measuring: a second caller waits for the first result.
        std::lock_guard guard(chevrons_.lock);
        const int64_t key = thousandths(strokeWidth);
        if (auto it = chevrons_.values.find(key); it != chevrons_.values.end()) {
            cx = it->second;
        } else {
            const double r = strokeWidth / 2;
            double sum = 0;
            int64_t n = 0;
            for (int i = 0;; ++i) {
                const double y = 6 - r + 0.02 * i;
                if (y > 18 + r) break;
                for (int j = 0;; ++j) {
                    const double x = 8.5 - r + 0.02 * j;
                    if (x > 14.5 + r) break;
                    if (segmentDistance(x, y, 14.5, 6, 8.5, 12) <= r || segmentDistance(x, y, 8.5, 12, 14.5, 18) <= r) {
                        sum += x, ++n;
                    }
                }
            }
            cx = n == 0 ? 11.5 : sum / double(n);
            chevrons_.values[key] = cx;
        }
    }
    return next ? QPointF(24 - cx, 12) : QPointF(cx, 12);
}

QPointF PagerOpticalCenter::keypadGlyphCentroid(bool plugged, double strokeWidth) {
    return lookup(keypadGlyphs_, thousandths(strokeWidth) * 2 + (plugged ? 1 : 0),
                  [&] { return inkCentroid(PagerGlyphParts::keypad(plugged, false, false, strokeWidth)); });
}

QPointF PagerOpticalCenter::phoneGlyphCentroid(PagerDeviceStatusTone tone, double strokeWidth) {
    return lookup(phoneGlyphs_, thousandths(strokeWidth) * 4 + int64_t(tone),
                  [&] { return inkCentroid(PagerGlyphParts::phone(tone, strokeWidth, strokeWidth * 1.5 / 1.6)); });
}

QPointF PagerOpticalCenter::checkSetupGlyphCentroid(CheckSetupStatus status, double strokeWidth) {
    return lookup(checkSetupGlyphs_, thousandths(strokeWidth) * 4 + int64_t(status),
                  [&] { return inkCentroid(PagerGlyphParts::checkSetup(status, false, strokeWidth)); });
}

QPointF PagerOpticalCenter::chevronOffset(bool next, bool outermost, PagerBarMetrics::BottomCorners bottomCorners,
                                          double height) {
    const double s = height / 48;
    CornerRadii radii;
    if (next) {
        radii.topRight = radii.bottomRight = 8 * s;
    } else {
        radii.topLeft = outermost ? outerTopRadius(height) : 8 * s;
        radii.bottomLeft = outermost ? outerBottomRadius(bottomCorners, height) : 8 * s;
    }
    const QPointF o = shapeCentroid(radii, CornerStyle::circular, QSizeF(36 * s, 36 * s));
    const double k = 18 * s / 24;
    const double w = std::max(1.65 * s, 1.0) / k;
    const QPointF c = chevronCentroid(w, next);
    return {o.x() - 18 * s - k * (c.x() - 12), o.y() - 18 * s};
}

QPointF PagerOpticalCenter::glyphOffset(PagerBarMetrics::StatusSegment segment, PagerDeviceStatusTone tone,
                                        CheckSetupStatus status, double height) {
    const double s = height / 48;
    CornerRadii radii;
    QPointF g;
    switch (segment) {
        case PagerBarMetrics::StatusSegment::keypad:
            radii.topLeft = radii.bottomLeft = 8 * s;
            g = keypadGlyphCentroid(
                tone == PagerDeviceStatusTone::connected || tone == PagerDeviceStatusTone::released, 1.6);
            break;
        case PagerBarMetrics::StatusSegment::phone: g = phoneGlyphCentroid(tone, 1.6); break;
        case PagerBarMetrics::StatusSegment::checkSetup:
            radii.topRight = radii.bottomRight = 8 * s;
            g = checkSetupGlyphCentroid(status, 1.6);
            break;
    }
    const QPointF o = shapeCentroid(radii, CornerStyle::circular, QSizeF(36 * s, 36 * s));
    const double k = 17 * height / 40 / 24;
    return {o.x() - 18 * s - k * (g.x() - 12), o.y() - 18 * s - k * (g.y() - 12)};
}

}  // namespace vazadar
