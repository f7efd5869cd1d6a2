#include "VazadarRender/Tiles/TileBlur.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vazadar {

namespace {

// One pass of a tent of radius r (weights 1, 2, ..., r + 1, ..., 2, 1) along rows or columns.
void tentPass(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int height, int radius,
              bool vertical) {
    const int total = (radius + 1) * (radius + 1);
    const int length = vertical ? height : width;
    const int lines = vertical ? width : height;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                int j = std::clamp(i + k, 0, length - 1);
                const uint8_t* p = vertical ? src + static_cast<size_t>(j) * srcStride + line * 4
                                            : src + static_cast<size_t>(line) * srcStride + j * 4;
                uint32_t w = static_cast<uint32_t>(radius + 1 - (k < 0 ? -k : k));
                for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
            }
            uint8_t* q = vertical ? dst + static_cast<size_t>(i) * dstStride + line * 4
                                  : dst + static_cast<size_t>(line) * dstStride + i * 4;
            for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
        }
    }
}

}  // namespace

bool tentBlur7x5(const TileImage& source, const TileImage& target) {
    if (!source || !target) return false;
    cairo_surface_t* s = source.get();
    cairo_surface_t* t = target.get();
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    if (width != cairo_image_surface_get_width(t) || height != cairo_image_surface_get_height(t)) return false;
    if (cairo_image_surface_get_format(s) != cairo_image_surface_get_format(t)) return false;
    if (width < 1 || height < 1) return false;
    cairo_surface_flush(s);
    cairo_surface_flush(t);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<uint8_t> scratch(static_cast<size_t>(stride) * height);
    // Five columns: radius 2 across; seven rows: radius 3 down.
    tentPass(cairo_image_surface_get_data(s), stride, scratch.data(), stride, width, height, 2, false);
    tentPass(scratch.data(), stride, cairo_image_surface_get_data(t), cairo_image_surface_get_stride(t), width, height,
             3, true);
    cairo_surface_mark_dirty(t);
    return true;
}

bool scaleUp(const TileImage& image, cairo_t* cr, int width, int height) {
    if (!image || cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
    const double iw = cairo_image_surface_get_width(image.get()), ih = cairo_image_surface_get_height(image.get());
    if (iw < 1 || ih < 1) return false;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_scale(cr, width / iw, height / ih);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace vazadar
