#include "VazadarRender/Hub/HubStripTextLayer.hpp"

#include <algorithm>
#include <cstring>

namespace vazadar {

HubStripTextLayer::HubStripTextLayer(uint64_t k, int64_t w, int64_t h) : key(k), width(w), height(h) {
    if (w < 1 || h < 1 || w > sideLimit || h > sideLimit) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
}

HubStripTextLayer::~HubStripTextLayer() {
    if (surface_) cairo_surface_destroy(surface_);
}

void HubStripTextLayer::trim() {
    x0 = x1 = y0 = y1 = 0;
    if (!surface_) return;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int64_t stride = cairo_image_surface_get_stride(surface_);
    int64_t minX = width, maxX = -1, minY = height, maxY = -1;
    for (int64_t y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int64_t x = 0; x < width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = y;
        }
    }
    if (maxX < 0) return;
    x0 = minX;
    x1 = maxX + 1;
    y0 = minY;
    y1 = maxY + 1;
}

void HubStripTextLayer::composite(uint32_t* pixels, int64_t stride) const {
    if (!surface_ || !hasContent()) return;
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int64_t layerStride = cairo_image_surface_get_stride(surface_);
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + y * layerStride);
        uint32_t* dst = pixels + y * stride;
        for (int64_t x = x0; x < x1; ++x) {
            const uint32_t s = src[x];
            const uint32_t a = s >> 24;
            if (a == 0) continue;
            uint32_t d = dst[x];
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
                out |= std::min<uint32_t>(255, (dc * (255 - a) + 127) / 255 + sc) << shift;
            }
            dst[x] = out;
        }
    }
}

}  // namespace vazadar
