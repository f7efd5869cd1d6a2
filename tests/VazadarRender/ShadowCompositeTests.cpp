// The one-pass shadow composite against Cairo's mask and paint on the same bytes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <random>
#include <vector>

#include "VazadarRender/Drawing/ShadowComposite.hpp"

namespace vazadar {
namespace {

struct Case {
    const char* name;
    cairo_format_t format;
    int x, y, width, height;   // layer placement, may reach outside the 40 x 30 target
    RGBAColor shadow;
    int clipX0, clipY0, clipX1, clipY1;
};

constexpr int targetWidth = 40, targetHeight = 30;

std::vector<uint8_t> randomTarget(std::mt19937& rng, cairo_format_t format, int stride) {
    std::vector<uint8_t> bytes(static_cast<size_t>(stride * targetHeight));
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint8_t a = format == CAIRO_FORMAT_RGB24 ? 255 : static_cast<uint8_t>(rng() % 256);
        for (int c = 0; c < 3; ++c) bytes[i + c] = static_cast<uint8_t>(a ? rng() % (a + 1) : 0);
        bytes[i + 3] = a;
    }
    return bytes;
}

TEST(ShadowCompositeTest, EqualsCairoMaskThenPaint) {
    const std::vector<Case> cases = {
        {"inside, key text shadow", CAIRO_FORMAT_RGB24, 5, 4, 24, 14, RGBAColor{0.02, 0.015, 0.01, 0.85}, 0, 0, 40, 30},
        {"reaching past every edge", CAIRO_FORMAT_RGB24, -7, -5, 60, 45, RGBAColor{0.3, 0.6, 0.9, 0.4}, 0, 0, 40, 30},
        {"opaque shadow", CAIRO_FORMAT_RGB24, 3, 2, 33, 17, RGBAColor{1, 0.5, 0, 1}, 0, 0, 40, 30},
        {"clear shadow", CAIRO_FORMAT_RGB24, 3, 2, 33, 17, RGBAColor{1, 0.5, 0, 0}, 0, 0, 40, 30},
        {"clipped", CAIRO_FORMAT_RGB24, 0, 0, 40, 30, RGBAColor{0.1, 0.2, 0.3, 0.7}, 6, 5, 29, 21},
        {"odd width", CAIRO_FORMAT_RGB24, 11, 9, 7, 5, RGBAColor{0.9, 0.9, 0.8, 0.55}, 0, 0, 40, 30},
        {"translucent target", CAIRO_FORMAT_ARGB32, 2, 3, 35, 25, RGBAColor{0.25, 0.2, 0.15, 0.6}, 0, 0, 40, 30},
    };
    std::mt19937 rng(7);
    for (const Case& k : cases) {
        const int stride = cairo_format_stride_for_width(k.format, targetWidth);
        std::vector<uint8_t> expected = randomTarget(rng, k.format, stride);
        std::vector<uint8_t> actual = expected;
        const int layerStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, k.width);
        const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, k.width);
        std::vector<uint8_t> layer(static_cast<size_t>(layerStride * k.height));
        std::vector<uint8_t> mask(static_cast<size_t>(maskStride * k.height));
        for (size_t i = 0; i < layer.size(); i += 4) {
            // Mostly empty or opaque, like glyphs, and premultiplied.
            uint32_t pick = rng() % 4;
            uint8_t a = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(rng() % 256);
            for (int c = 0; c < 3; ++c) layer[i + c] = static_cast<uint8_t>(a ? rng() % (a + 1) : 0);
            layer[i + 3] = a;
        }
        for (auto& m : mask) m = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng() % 256);

        cairo_surface_t* target = cairo_image_surface_create_for_data(expected.data(), k.format, targetWidth,
                                                                      targetHeight, stride);
        cairo_surface_t* layerSurface = cairo_image_surface_create_for_data(layer.data(), CAIRO_FORMAT_ARGB32,
                                                                            k.width, k.height, layerStride);
        cairo_surface_t* maskSurface =
            cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, k.width, k.height, maskStride);
        cairo_t* cr = cairo_create(target);
        cairo_rectangle(cr, k.clipX0, k.clipY0, k.clipX1 - k.clipX0, k.clipY1 - k.clipY0);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, k.shadow.red, k.shadow.green, k.shadow.blue, k.shadow.alpha);
        cairo_mask_surface(cr, maskSurface, k.x, k.y);
        cairo_set_source_surface(cr, layerSurface, k.x, k.y);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);

        cairo_surface_t* direct = cairo_image_surface_create_for_data(actual.data(), k.format, targetWidth,
                                                                      targetHeight, stride);
        cr = cairo_create(direct);
        cairo_rectangle(cr, k.clipX0, k.clipY0, k.clipX1 - k.clipX0, k.clipY1 - k.clipY0);
        cairo_clip(cr);
        auto area = directShadowArea(cr);
        ASSERT_TRUE(area) << k.name;
        area->layer = layer.data();
        area->layerStride = layerStride;
        area->mask = mask.data();
        area->maskStride = maskStride;
        area->x = k.x, area->y = k.y, area->width = k.width, area->height = k.height;
        compositeShadowed(*area, solidPixel(k.shadow));
        cairo_destroy(cr);

        for (size_t i = 0; i < expected.size(); ++i) {
            // Cairo leaves the unused byte of RGB24 as it finds it or fills it; only colour counts there.
            if (k.format == CAIRO_FORMAT_RGB24 && i % 4 == 3) continue;
            ASSERT_EQ(int(actual[i]), int(expected[i])) << k.name << " byte " << i << " (pixel " << (i % stride) / 4
                                                        << ", " << i / stride << ")";
        }
        cairo_surface_destroy(direct);
        cairo_surface_destroy(maskSurface);
        cairo_surface_destroy(layerSurface);
        cairo_surface_destroy(target);
    }
}

TEST(ShadowCompositeTest, GroupsAndUnalignedClipsGoThroughCairo) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, targetWidth, targetHeight);
    cairo_t* cr = cairo_create(target);
    EXPECT_TRUE(directShadowArea(cr));
    cairo_push_group(cr);
    EXPECT_FALSE(directShadowArea(cr));
    cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_save(cr);
    cairo_rectangle(cr, 2.5, 3, 10, 10);
    cairo_clip(cr);
    EXPECT_FALSE(directShadowArea(cr));
    cairo_restore(cr);
    cairo_save(cr);
    cairo_arc(cr, 20, 15, 8, 0, 6.3);
    cairo_clip(cr);
    EXPECT_FALSE(directShadowArea(cr));
    cairo_restore(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    EXPECT_FALSE(directShadowArea(cr));
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

}  // namespace
}  // namespace vazadar
