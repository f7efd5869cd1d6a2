#pragma once
// The pager's device glyphs as parts in a 24-unit design square (y down): each part a path
// that is stroked (round caps and joins) or filled, its colour, and its weight in the ink
// centroid. Drawing and optical centring share these.
#include <QColor>
#include <QPainterPath>

#include <vector>

#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarUI/Popover/PagerDeviceStatusTone.hpp"

class QPainter;
class QRectF;

namespace vazadar {

struct PagerGlyphPart {
    QPainterPath path;
    double strokeWidth = 0;  // 0: filled
    QColor colour;
    double weight = 1;

    // The filled region the part covers.
    QPainterPath region() const;
};

namespace PagerGlyphParts {

// Centroid test order. `active`: the segment is hovered or pressed.
std::vector<PagerGlyphPart> keypad(bool connected, bool released, bool active, double lineWidth);
std::vector<PagerGlyphPart> phone(PagerDeviceStatusTone tone, double lineWidth, double thinLineWidth);
std::vector<PagerGlyphPart> checkSetup(CheckSetupStatus status, bool active, double lineWidth);

// Draws the parts with the design square scaled to `side` and centred in `box`.
void draw(QPainter& painter, const std::vector<PagerGlyphPart>& parts, const QRectF& box, double side);

}  // namespace PagerGlyphParts

}  // namespace vazadar
