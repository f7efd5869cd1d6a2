#include "Vazadar/VazadarApp/Focus/TileJPEG.hpp"

#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar {

std::optional<std::vector<uint8_t>> encodeTileJPEG(const uint8_t* bgrx, int width, int height, int stride) {
    if (!bgrx || width <= 0 || height <= 0 || stride < width * 4) return std::nullopt;
    auto jpeg = encodeJPEG(bgrx, width, height, stride, tileJPEGQuality);
    if (!jpeg || jpeg->size() > tileJPEGMaxBytes) return std::nullopt;
    return jpeg;
}

std::optional<std::vector<uint8_t>> encodeTileJPEG(cairo_surface_t* image) {
    if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return std::nullopt;
    const cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return std::nullopt;
    cairo_surface_flush(image);
    return encodeTileJPEG(cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
                          cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image));
}

}  // namespace vazadar
