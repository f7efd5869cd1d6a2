#include "VazadarRender/Drawing/ShadowComposite.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vazadar {

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VAZADAR_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VAZADAR_PIXEL_LOOP
#endif

// Two pixels, one channel a lane.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));

// a * b / 255 rounded as pixman does.
inline Lanes mul(Lanes a, Lanes b) {
    Lanes t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Each pixel's alpha in all four of its lanes.
inline Lanes alphas(Lanes v) {
    return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
}

// src OVER dst with a saturating add.
inline Lanes over(Lanes src, Lanes dst) {
    const Lanes full = {255, 255, 255, 255, 255, 255, 255, 255};
    Lanes sum = src + mul(dst, full - alphas(src));
    return sum > full ? full : sum;
}

VAZADAR_PIXEL_LOOP void compositeRow(uint8_t* dst, const uint8_t* layer, const uint8_t* mask, int count,
                                     uint32_t shadow) {
    Lanes solid;
    for (int i = 0; i < 8; ++i) solid[i] = static_cast<uint16_t>(shadow >> (8 * (i % 4)) & 0xFF);
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        uint16_t m2;
        uint64_t l2;
        std::memcpy(&m2, mask + x, 2);
        std::memcpy(&l2, layer + 4 * x, 8);
        if (l2 == 0 && m2 == 0) continue;
        // Opaque layer pixels cover whatever the shadow did.
        constexpr uint64_t alphas = 0xFF000000FF000000ull;
        if ((l2 & alphas) == alphas) {
            std::memcpy(dst + 4 * x, &l2, 8);
            continue;
        }
        Bytes d8, l8;
        std::memcpy(&d8, dst + 4 * x, 8);
        std::memcpy(&l8, &l2, 8);
        const uint16_t m0 = mask[x], m1 = mask[x + 1];
        const Lanes m = {m0, m0, m0, m0, m1, m1, m1, m1};
        Lanes d = __builtin_convertvector(d8, Lanes);
        d = over(mul(solid, m), d);
        if (l2 != 0) d = over(__builtin_convertvector(l8, Lanes), d);
        d8 = __builtin_convertvector(d, Bytes);
        std::memcpy(dst + 4 * x, &d8, 8);
    }
    for (; x < count; ++x) {
        for (int c = 0; c < 4; ++c) {
            auto mul1 = [](unsigned a, unsigned b) {
                unsigned t = a * b + 0x80;
                return (t + (t >> 8)) >> 8;
            };
            const unsigned sa = mul1(shadow >> 24, mask[x]);
            const unsigned sc = mul1(shadow >> (8 * c) & 0xFF, mask[x]);
            unsigned d = std::min(sc + mul1(dst[4 * x + c], 255 - sa), 255u);
            d = std::min(layer[4 * x + c] + mul1(d, 255u - layer[4 * x + 3]), 255u);
            dst[4 * x + c] = static_cast<uint8_t>(d);
        }
    }
}

}  // namespace

uint32_t solidPixel(RGBAColor color) {
    uint32_t pixel = 0;
    cairo_surface_t* one = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&pixel),
                                                               CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(one);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(one);
    cairo_surface_destroy(one);
    return pixel;
}

std::optional<ShadowCompositeArea> directShadowArea(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return std::nullopt;
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return std::nullopt;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return std::nullopt;
    ShadowCompositeArea area;
    area.target = cairo_image_surface_get_data(target);
    area.targetStride = cairo_image_surface_get_stride(target);
    area.targetWidth = cairo_image_surface_get_width(target);
    area.targetHeight = cairo_image_surface_get_height(target);
    if (area.target == nullptr) return std::nullopt;
    // With the identity transform the clip list is in pixels; no clip lists the whole image.
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    bool usable = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles <= 1;
    if (usable && clips->num_rectangles == 1) {
        const cairo_rectangle_t& r = clips->rectangles[0];
        const double limit = 1 << 20;
        usable = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                 r.height == std::floor(r.height) && std::fabs(r.x) < limit && std::fabs(r.y) < limit &&
                 r.width < limit && r.height < limit;
        if (usable) {
            area.clipX0 = static_cast<int>(r.x);
            area.clipY0 = static_cast<int>(r.y);
            area.clipX1 = static_cast<int>(r.x + r.width);
            area.clipY1 = static_cast<int>(r.y + r.height);
        }
    }
    cairo_rectangle_list_destroy(clips);
    if (!usable) return std::nullopt;
    return area;
}

void compositeShadowed(const ShadowCompositeArea& a, uint32_t shadow) {
    const int x0 = std::max({a.x, a.clipX0, 0});
    const int y0 = std::max({a.y, a.clipY0, 0});
    const int x1 = std::min({a.x + a.width, a.clipX1, a.targetWidth});
    const int y1 = std::min({a.y + a.height, a.clipY1, a.targetHeight});
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) {
        const size_t ly = static_cast<size_t>(y - a.y);
        const size_t lx = static_cast<size_t>(x0 - a.x);
        compositeRow(a.target + static_cast<size_t>(y) * static_cast<size_t>(a.targetStride) + 4 * static_cast<size_t>(x0),
                     a.layer + ly * static_cast<size_t>(a.layerStride) + 4 * lx,
                     a.mask + ly * static_cast<size_t>(a.maskStride) + lx, x1 - x0, shadow);
    }
}

}  // namespace vazadar
