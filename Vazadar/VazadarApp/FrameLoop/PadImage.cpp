#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"

namespace vazadar {
namespace {

cairo_surface_t* newSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace

PadImageRef PadImage::adopt(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return PadImageRef(new PadImage(surface));
}

PadImageRef PadImage::fromRaster(const KeyExportImage& raster) {
    if (raster.width <= 0 || raster.height <= 0 || raster.bytesPerRow < raster.width * 4 ||
        static_cast<int64_t>(raster.rgba.size()) < raster.bytesPerRow * raster.height)
        return nullptr;
    cairo_surface_t* surface = newSurface(static_cast<int>(raster.width), static_cast<int>(raster.height));
    if (!surface) return nullptr;
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int64_t y = 0; y < raster.height; ++y) {
        const uint8_t* from = raster.rgba.data() + y * raster.bytesPerRow;
        uint8_t* to = data + y * stride;
        for (int64_t x = 0; x < raster.width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 0xFF;
        }
    }
    cairo_surface_mark_dirty(surface);
    return adopt(surface);
}

PadImageRef PadImage::fromRGB(std::span<const uint8_t> rgb, int width, int height) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return nullptr;
    cairo_surface_t* surface = newSurface(width, height);
    if (!surface) return nullptr;
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* from = rgb.data();
    for (int y = 0; y < height; ++y) {
        uint8_t* to = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 0xFF;
        }
    }
    cairo_surface_mark_dirty(surface);
    return adopt(surface);
}

PadImage::~PadImage() { cairo_surface_destroy(surface_); }

int PadImage::width() const { return cairo_image_surface_get_width(surface_); }
int PadImage::height() const { return cairo_image_surface_get_height(surface_); }

std::array<uint8_t, 3> PadImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {0, 0, 0};
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const uint8_t* p = data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_) + x * 4;
    return {p[2], p[1], p[0]};
}

}  // namespace vazadar
