#include "Vazadar/VazadarApp/Focus/TileJPEG.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "VazadarContracts/Pad/PopoverFormFactor.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface tile(int width, int height, cairo_format_t format = CAIRO_FORMAT_RGB24) {
    Surface s(cairo_image_surface_create(format, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, 0.05, 0.04, 0.03);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.6, 0.2);
    cairo_arc(cr, width / 2.0, height / 2.0, height / 3.0, 0, 6.2832);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

Surface noise(int width, int height) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    cairo_surface_flush(s.get());
    uint8_t* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x) {
            state = state * 1664525u + 1013904223u;
            data[y * stride + x] = static_cast<uint8_t>(state >> 24);
        }
    cairo_surface_mark_dirty(s.get());
    return s;
}

TEST(TileJPEGTest, TilesDecodeAtTheirFrameSizes) {
    std::vector<std::pair<int64_t, int64_t>> sizes;
    for (auto f : popoverFormFactorAllCases) {
        sizes.push_back(tilePixelSize(f, 0, 2.0));
        sizes.push_back(tilePixelSize(f, 8, 2.0));
    }
    sizes.push_back({1176, 648});  // the focus canvas of the keypad shape
    sizes.push_back({1, 1});
    for (auto [w, h] : sizes) {
        auto surface = tile(int(w), int(h));
        auto jpeg = encodeTileJPEG(surface.get());
        ASSERT_TRUE(jpeg.has_value()) << w << "x" << h;
        EXPECT_LE(jpeg->size(), tileJPEGMaxBytes);
        auto decoded = decodeJPEG(*jpeg);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
    }
    // The pixels survive: the middle is the orange disc.
    auto surface = tile(384, 208);
    auto decoded = decodeJPEG(*encodeTileJPEG(surface.get()));
    const size_t middle = (104 * 384 + 192) * 3;
    EXPECT_NEAR(decoded->rgb[middle], 230, 12);
    EXPECT_NEAR(decoded->rgb[middle + 1], 153, 12);
    EXPECT_NEAR(decoded->rgb[middle + 2], 51, 12);
}

TEST(TileJPEGTest, NoisyTileOverTheCapIsRefused) {
    auto small = noise(128, 128);
    EXPECT_TRUE(encodeTileJPEG(small.get()).has_value());
    auto big = noise(1176, 648);
    EXPECT_FALSE(encodeTileJPEG(big.get()).has_value());
    // The same pixels encode when the raster is small enough to stay under the cap.
    const uint8_t* data = cairo_image_surface_get_data(big.get());
    EXPECT_TRUE(encodeTileJPEG(data, 200, 200, cairo_image_surface_get_stride(big.get())).has_value());
}

TEST(TileJPEGTest, RefusesWhatIsNoTileRaster) {
    auto alpha = tile(16, 16, CAIRO_FORMAT_A8);
    EXPECT_FALSE(encodeTileJPEG(alpha.get()).has_value());
    EXPECT_FALSE(encodeTileJPEG(nullptr).has_value());
    std::vector<uint8_t> pixels(64 * 4);
    EXPECT_FALSE(encodeTileJPEG(pixels.data(), 8, 8, 16).has_value());
    EXPECT_FALSE(encodeTileJPEG(pixels.data(), 0, 8, 32).has_value());
}

}  // namespace
}  // namespace vazadar
