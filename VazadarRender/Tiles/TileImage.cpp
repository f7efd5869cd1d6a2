#include "VazadarRender/Tiles/TileImage.hpp"

#include "VazadarRender/Drawing/RGBAColor.hpp"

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

void fillTileOpaque(cairo_t* cr, uint32_t hex, int width, int height) {
    RGBAColor c = RGBAColor::fromRGB(hex);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, c.red, c.green, c.blue);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintStretched(cairo_t* cr, const TileImage& image, double x, double y, double width, double height,
                    cairo_filter_t filter, double alpha) {
    if (!image || !(width > 0) || !(height > 0)) return;
    const double iw = cairo_image_surface_get_width(image.get()), ih = cairo_image_surface_get_height(image.get());
    if (iw < 1 || ih < 1) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / iw, height / ih);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha < 1) cairo_paint_with_alpha(cr, alpha);
    else cairo_paint(cr);
    cairo_restore(cr);
}

const unsigned char* tilePixel(const TileImage& image, int x, int y) {
    cairo_surface_t* s = image.get();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return nullptr;
    cairo_surface_flush(s);
    return cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s) + x * 4;
}

}  // namespace vazadar
