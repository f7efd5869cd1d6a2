#pragma once
// The hub strip's text drawn once into a transparent layer, trimmed to the pixels it covers and
// blended over every later frame of the same text and size.
#include <cairo.h>

#include <cstdint>
#include <vector>

namespace vazadar {

class HubStripTextLayer {
public:
    // A cleared layer; sizes outside 1...HubStripTextLayer::sideLimit make an empty layer with no surface.
    HubStripTextLayer(uint64_t key, int64_t width, int64_t height);
    ~HubStripTextLayer();
    HubStripTextLayer(const HubStripTextLayer&) = delete;
    HubStripTextLayer& operator=(const HubStripTextLayer&) = delete;

    uint64_t key;
    int64_t width, height;
    // Content box: columns x0..<x1, rows y0..<y1 of pixels with alpha; all 0 while empty.
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double body = 0;

    // Premultiplied ARGB32 (bytes B, G, R, A), or null.
    cairo_surface_t* surface() const { return surface_; }
    bool hasContent() const { return x0 < x1; }

    // Computes the content box from the pixels.
    void trim();
    // Blends the content box over opaque Cairo RGB24 words (0xXXRRGGBB), `stride` words a row,
    // of an image at least as large as the layer.
    void composite(uint32_t* pixels, int64_t stride) const;

    static constexpr int64_t sideLimit = 8192;

private:
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace vazadar
