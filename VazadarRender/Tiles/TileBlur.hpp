#pragma once
// The soft backdrop of a tile: a separable tent blur of 7 rows by 5 columns (edge pixels
// extended) at quarter resolution, then a smooth scale up to the tile.
#include <cairo.h>

#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

// Blurs every byte of each pixel of `source` into `target` (both image surfaces of one size and
// format, four bytes a pixel). False when the two do not match.
bool tentBlur7x5(const TileImage& source, const TileImage& target);

// Draws `image` stretched over (0, 0, width, height) of the context with a smooth filter,
// replacing what was there. False without an image or for a failed context.
bool scaleUp(const TileImage& image, cairo_t* cr, int width, int height);

}  // namespace vazadar
