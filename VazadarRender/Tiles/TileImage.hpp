#pragma once
// Images of the tile drawers: Cairo image surfaces shared by reference. Opaque tiles are RGB24
// (bytes B, G, R, X), layers premultiplied ARGB32.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace vazadar {

using TileImage = std::shared_ptr<cairo_surface_t>;

// Takes ownership; nothing when the surface is null or failed.
TileImage adoptTileImage(cairo_surface_t* surface);

// A new image surface, or nothing for a size outside 1...tileImageLimit or a failed surface.
TileImage makeTileImage(cairo_format_t format, int width, int height);

// The largest side a tile drawer makes a bitmap of; larger requests draw nothing.
inline constexpr int tileImageLimit = 4096;

// A tile's picture: the session's orb frame, or a rendered key used only as a colour wash.
struct TilePicture {
    enum class Kind { orb, key };
    Kind kind = Kind::orb;
    TileImage image;
    static TilePicture orb(TileImage image) { return {Kind::orb, std::move(image)}; }
    static TilePicture key(TileImage image) { return {Kind::key, std::move(image)}; }
};

// Fills (0, 0, width, height) with the opaque colour 0xRRGGBB, replacing what was there.
void fillTileOpaque(cairo_t* cr, uint32_t hex, int width, int height);

// Draws the image stretched into the rectangle with the filter at the alpha; edge pixels
// continue to the rectangle's border instead of fading into transparency.
void paintStretched(cairo_t* cr, const TileImage& image, double x, double y, double width, double height,
                    cairo_filter_t filter, double alpha = 1);

// The pixel bytes at (x, y) of an image surface (after a flush): B, G, R, A/X.
const unsigned char* tilePixel(const TileImage& image, int x, int y);

}  // namespace vazadar
