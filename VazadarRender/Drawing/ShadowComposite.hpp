#pragma once
// A shadowed drawing put on an image in one pass: the shadow colour through the blurred
// mask, then the drawn layer, both with OVER and pixman's rounding, so the bytes equal
// cairo_mask_surface followed by cairo_paint of the layer.
#include <cairo.h>

#include <cstdint>
#include <optional>

#include "VazadarRender/Drawing/RGBAColor.hpp"

namespace vazadar {

struct ShadowCompositeArea {
    uint8_t* target = nullptr;  // first byte of the target image (ARGB32 or RGB24)
    int targetStride = 0, targetWidth = 0, targetHeight = 0;
    const uint8_t* layer = nullptr;  // premultiplied ARGB32, width x height
    int layerStride = 0;
    const uint8_t* mask = nullptr;  // A8, width x height
    int maskStride = 0;
    int x = 0, y = 0, width = 0, height = 0;  // where the layer's first pixel lands, and its size
    // Only target pixels inside this rectangle change (the clip).
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

// `shadow` is the premultiplied shadow colour as a 32-bit ARGB pixel.
void compositeShadowed(const ShadowCompositeArea& area, uint32_t shadow);

// A colour as Cairo hands it to pixman for a solid source: premultiplied 8-bit ARGB.
uint32_t solidPixel(RGBAColor color);

// The area when the context draws straight onto an image (no group, OVER, at most one
// pixel-aligned clip rectangle) with the transform reset; nullopt otherwise.
std::optional<ShadowCompositeArea> directShadowArea(cairo_t* cr);

}  // namespace vazadar
