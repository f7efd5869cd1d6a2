#pragma once
// The globe that marks a session running on another host.
#include <optional>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"

namespace vazadar::RemoteGlyph {

inline constexpr RectF cornerBox{86, 86, 28, 28};

// Adds the globe's path (a 20 x 20 design box) to the context's current path.
void addPath(cairo_t* cr);

// The square the glyph occupies in a box, snapped to device pixels.
RectF glyphRect(const RectF& box, const Canvas& canvas);
// Strokes the globe in the square of the box.
void draw(Canvas& canvas, RGBAColor color, const RectF& box);
// The globe's box on a session key beside its corner mark.
RectF rect(const std::optional<KeyGlyph::Mark>& beside);
// The rectangle moved left of an anchor by a gap, vertically centred on it.
RectF rect(const RectF& r, const std::optional<RectF>& leftOf, double gap);

}  // namespace vazadar::RemoteGlyph
