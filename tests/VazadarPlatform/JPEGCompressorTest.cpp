#include "VazadarPlatform/Image/JPEGCompressor.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar {
namespace {

std::vector<uint8_t> gradient(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 2);
            p[1] = static_cast<uint8_t>(y * 2);
            p[2] = static_cast<uint8_t>((x + y) & 0xFF);
            p[3] = 0xFF;
        }
    return pixels;
}

TEST(JPEGCompressor, HandedInOptimalTablesReproduceTheOptimalEncode) {
    const auto pixels = gradient(118, 118);
    JPEGCompressor compressor({.width = 118, .height = 118, .fullChroma = true, .outputCapacity = 65536});
    ASSERT_TRUE(compressor.valid());
    auto standard = compressor.encode(pixels.data(), 118 * 4, 80, false);
    ASSERT_TRUE(standard);
    const std::vector<uint8_t> standardBytes(standard->begin(), standard->end());
    auto optimal = compressor.encode(pixels.data(), 118 * 4, 80, true);
    ASSERT_TRUE(optimal);
    const std::vector<uint8_t> optimalBytes(optimal->begin(), optimal->end());
    EXPECT_LT(optimalBytes.size(), standardBytes.size());
    auto tables = compressor.lastTables();
    ASSERT_TRUE(tables);

    auto reused = compressor.encode(pixels.data(), 118 * 4, 80, false, &*tables);
    ASSERT_TRUE(reused);
    EXPECT_EQ(std::vector<uint8_t>(reused->begin(), reused->end()), optimalBytes);
    auto decoded = decodeJPEG(*reused);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 118);
    EXPECT_EQ(decoded->height, 118);
}

TEST(JPEGCompressor, FixedAreaOverflowFailsWithAMessageAndTheCompressorRecovers) {
    const auto pixels = gradient(64, 64);
    JPEGCompressor small({.width = 64, .height = 64, .outputCapacity = 256});
    EXPECT_FALSE(small.encode(pixels.data(), 64 * 4, 90, true));
    EXPECT_FALSE(small.lastError().empty());

    JPEGCompressor growable({.width = 64, .height = 64});
    auto grown = growable.encode(pixels.data(), 64 * 4, 90, true);
    ASSERT_TRUE(grown);
    EXPECT_GT(grown->size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(grown->begin(), grown->end()), encodeJPEG(pixels.data(), 64, 64, 64 * 4, 90));
    EXPECT_FALSE(JPEGCompressor({.width = 0, .height = 64}).valid());
}

}  // namespace
}  // namespace vazadar
