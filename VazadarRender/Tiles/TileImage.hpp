#pragma once
// Images of the tile drawers: Cairo image surfaces shared by reference. Opaque tiles are RGB24
// (bytes B, G, R, X), layers premultiplied ARGB32.
#include <cairo.h>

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

// The pixel bytes at (x, y) of an image surface (after a flush): B, G, R, A/X.
const unsigned char* tilePixel(const TileImage& image, int x, int y);

}  // namespace vazadar
