#include "tests/VazadarRender/RenderTestSupport.hpp"

#include <cmath>

namespace vazadar::test {

FontSetRef shippedFontsRef() {
    static FontSetRef fonts = FontSet::make();
    return fonts;
}

const FontSet& shippedFonts() { return *shippedFontsRef(); }

KeySurface::KeySurface(double scale, int side, bool opaqueBackground)
    : pixelSide_(static_cast<int>(std::lround(side * scale))) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelSide_, pixelSide_);
    cr_ = cairo_create(surface_);
    if (opaqueBackground) {
        cairo_set_source_rgb(cr_, 11 / 255.0, 9 / 255.0, 8 / 255.0);
        cairo_paint(cr_);
    }
    cairo_scale(cr_, scale, scale);
    canvas_ = std::make_unique<Canvas>(cr_);
}

KeySurface::~KeySurface() {
    canvas_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

uint32_t KeySurface::pixel(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
}

int KeySurface::alphaAt(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }

long KeySurface::alphaSum(int x0, int y0, int x1, int y1) const {
    long sum = 0;
    for (int y = std::max(0, y0); y < std::min(pixelSide_, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(pixelSide_, x1); ++x) sum += alphaAt(x, y);
    }
    return sum;
}

}  // namespace vazadar::test
