#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

TileImage adoptTileImage(cairo_surface_t* surface) {
    if (surface == nullptr) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return TileImage(surface, cairo_surface_destroy);
}

TileImage makeTileImage(cairo_format_t format, int width, int height) {
    if (width < 1 || height < 1 || width > tileImageLimit || height > tileImageLimit) return nullptr;
    return adoptTileImage(cairo_image_surface_create(format, width, height));
}

const unsigned char* tilePixel(const TileImage& image, int x, int y) {
    cairo_surface_t* s = image.get();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return nullptr;
    cairo_surface_flush(s);
    return cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s) + x * 4;
}

}  // namespace vazadar
