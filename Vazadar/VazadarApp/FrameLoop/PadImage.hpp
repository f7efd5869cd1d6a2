#pragma once
// An immutable picture in Cairo's RGB24 format (B, G, R, X bytes in memory, rows top to
// bottom), shared between the frame queue and whoever receives a frame's pictures.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {

class PadImage;
using PadImageRef = std::shared_ptr<const PadImage>;

class PadImage {
public:
    // Takes over a flushed image surface; null when it is not a usable image surface.
    static PadImageRef adopt(cairo_surface_t* surface);
    // From an unencoded R, G, B, A raster; the alpha is dropped. Null for a malformed raster.
    static PadImageRef fromRaster(const KeyExportImage& raster);
    // Straight R, G, B bytes, three a pixel.
    static PadImageRef fromRGB(std::span<const uint8_t> rgb, int width, int height);

    ~PadImage();
    PadImage(const PadImage&) = delete;
    PadImage& operator=(const PadImage&) = delete;

    int width() const;
    int height() const;
    // For drawing from; the pixels must not be changed.
    cairo_surface_t* surface() const { return surface_; }
    // R, G, B of one pixel.
    std::array<uint8_t, 3> pixel(int x, int y) const;

private:
    explicit PadImage(cairo_surface_t* surface) : surface_(surface) {}
    cairo_surface_t* surface_;
};

}  // namespace vazadar
