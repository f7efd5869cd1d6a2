#pragma once
// The one JPEG encoding of phone tiles, pane tiles, the focus canvas and focus placeholders:
// quality 80, refused above 256 KiB.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vazadar {

inline constexpr size_t tileJPEGMaxBytes = 262144;
inline constexpr int tileJPEGQuality = 80;

// B,G,R,X pixels (Cairo RGB24/ARGB32 memory order). Nothing on an encoder failure or when the
// JPEG is larger than tileJPEGMaxBytes.
std::optional<std::vector<uint8_t>> encodeTileJPEG(const uint8_t* bgrx, int width, int height, int stride);
// A Cairo image surface in RGB24 or ARGB32; nothing for any other surface.
std::optional<std::vector<uint8_t>> encodeTileJPEG(cairo_surface_t* image);

}  // namespace vazadar
