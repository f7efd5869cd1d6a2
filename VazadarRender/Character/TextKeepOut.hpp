#pragma once
// Softens the solid parts of a freshly drawn character that lie under key text: blurred and
// more transparent there, with a soft edge, the rest untouched.
#include <cstdint>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Character/CharacterScene.hpp"

namespace vazadar {

// Triangle-kernel blur of a width × height plane of 1 or 4 byte channels, horizontal into
// scratch, then vertical into destination; edges repeat the nearest pixel.
void tentBlur(const uint8_t* source, uint8_t* destination, uint8_t* scratch, int width, int height, int channels,
              int radius);

// `pixels` is a square premultiplied bitmap (alpha in byte 3 of each pixel) of side
// `pixelSide`; text rectangles and bounds are in scene units (0 to 120, y down).
void quietBehindText(uint8_t* pixels, int stride, int pixelSide, const std::vector<RectF>& textRects,
                     const SceneRect& sceneBounds);

}  // namespace vazadar
