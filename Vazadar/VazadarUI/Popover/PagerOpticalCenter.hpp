#pragma once
// Places the pager's small glyphs at the optical centre of their cells: the area centroid of
// the cell's shape and the ink centroid of the glyph, both measured by sampling. Every result
// is cached for the owner's lifetime, each cache under its own lock. Owned by the popover and
// handed to the bars it builds.
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusTone.hpp"

namespace vazadar {

class PagerOpticalCenter {
public:
    // Area centroid of an uneven rounded rectangle of `size`, in its own coordinates.
    QPointF shapeCentroid(const CornerRadii& radii, CornerStyle style, QSizeF size);
    // Ink centroid of a stroked chevron, in design units (24-unit square).
    QPointF chevronCentroid(double strokeWidth, bool next);
    QPointF keypadGlyphCentroid(bool plugged, double strokeWidth);
    QPointF phoneGlyphCentroid(PagerDeviceStatusTone tone, double strokeWidth);
    QPointF checkSetupGlyphCentroid(CheckSetupStatus status, double strokeWidth);

    // The shift of a chevron in its 36s square cell of the arrow face.
    QPointF chevronOffset(bool next, bool outermost, PagerBarMetrics::BottomCorners bottomCorners, double height);
    // The shift of a device glyph in its 36s square segment.
    QPointF glyphOffset(PagerBarMetrics::StatusSegment segment, PagerDeviceStatusTone tone, CheckSetupStatus status,
                        double height);

    // The left corner radii of the arrow face and the right ones of the menu ring: concentric
    // with the bar's corners when outermost.
    static double outerTopRadius(double height);
    static double outerBottomRadius(PagerBarMetrics::BottomCorners bottomCorners, double height);

private:
    template <class Key, class Value>
    struct Cache {
        std::mutex lock;
        std::map<Key, Value> values;
    };

    Cache<std::vector<int64_t>, QPointF> shapes_;
    Cache<int64_t, double> chevrons_;
    Cache<int64_t, QPointF> keypadGlyphs_;
    Cache<int64_t, QPointF> phoneGlyphs_;
    Cache<int64_t, QPointF> checkSetupGlyphs_;
};

}  // namespace vazadar
