#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VazadarRender/Keys/KeyJPEGEncoder.hpp"
#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"
#include "tests/support/ScopedEnvironment.hpp"

using namespace vazadar;
using namespace vazadar::test;

TEST(KeyJPEGEncoder, SmoothKeyFitsAtFirstStepAndDecodes) {
    KeyJPEGEncoder encoder;
    auto px = gradientRaster();
    auto result = encoder.encode(px.data(), 78);
    ASSERT_TRUE(result.jpeg);
    EXPECT_EQ(result.quality, 86);
    EXPECT_EQ(encoder.lastLadder(), (std::vector<int32_t>{86}));
    EXPECT_LE(result.jpeg->size(), keyPacketBudget);
    auto decoded = decodeJPEG(*result.jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 118);
    EXPECT_EQ(decoded->height, 118);
    EXPECT_TRUE(isBaselineJPEG(*result.jpeg));
    EXPECT_TRUE(isFullChromaJPEG(*result.jpeg));
    // B,G,R,X input: the blue byte of the raster must come back as blue.
    const uint8_t* p = &decoded->rgb[(size_t)(60 * 118 + 100) * 3];
    EXPECT_NEAR(p[2], 200, 6);
    EXPECT_NEAR(p[1], 120, 6);
    EXPECT_NEAR(p[0], 40, 6);
}

TEST(KeyJPEGEncoder, LadderSequencesOnNoise) {
    struct Case {
        int32_t minimum;
        std::vector<int32_t> tried;
    };
    const std::vector<Case> cases = {
        {70, {86, 82, 78, 74, 70}},
        {66, {86, 82, 78, 74, 70, 66}},
        {80, {86, 82, 80}},
        {32, {86, 82, 78, 74, 70, 66, 62, 58, 54, 50, 46, 42, 38, 34, 32}},
        {20, {86, 82, 78, 74, 70, 66, 62, 58, 54, 50, 46, 42, 38, 34, 30, 26, 22}},
    };
    auto px = noiseRaster(7);
    for (const auto& c : cases) {
        KeyJPEGEncoder encoder;
        auto result = encoder.encode(px.data(), c.minimum);
        ASSERT_TRUE(result.jpeg) << c.minimum;
        EXPECT_EQ(encoder.lastLadder(), c.tried) << c.minimum;
        EXPECT_EQ(result.quality, c.tried.back());
        EXPECT_GT(result.jpeg->size(), keyPacketBudget) << "full noise never fits";
        EXPECT_TRUE(decodeJPEG(*result.jpeg));
    }
}

namespace {

// A smooth raster with `rows` rows of noise on top: more rows, a larger image.
std::vector<uint8_t> bandedRaster(int rows) {
    auto px = gradientRaster();
    auto noise = noiseRaster(5, 90);
    std::copy_n(noise.begin(), static_cast<size_t>(rows) * 118 * 4, px.begin());
    return px;
}

}  // namespace

TEST(KeyJPEGEncoder, LadderStartsWhereTheLastImageFittedAndClimbsBack) {
    // An image that fits only some steps down the ladder.
    std::optional<std::vector<uint8_t>> middling;
    int32_t fittedAt = 0;
    for (int rows = 2; rows <= 118 && !middling; rows += 2) {
        KeyJPEGEncoder probe;
        auto px = bandedRaster(rows);
        auto r = probe.encode(px.data(), 62);
        ASSERT_TRUE(r.jpeg);
        if (r.jpeg->size() <= keyPacketBudget && r.quality < 82) {
            middling = px;
            fittedAt = r.quality;
        }
    }
    ASSERT_TRUE(middling) << "no band height fits below 82";

    KeyJPEGEncoder encoder;
    auto first = encoder.encode(middling->data(), 62);
    ASSERT_TRUE(first.jpeg);
    EXPECT_EQ(first.quality, fittedAt);
    EXPECT_EQ(encoder.lastLadder().front(), 86);
    // The same image again: the same quality, without starting over at the top.
    auto again = encoder.encode(middling->data(), 62);
    ASSERT_TRUE(again.jpeg);
    EXPECT_EQ(again.quality, fittedAt);
    EXPECT_LE(encoder.lastLadder().size(), 2u);
    EXPECT_LE(encoder.lastLadder().front(), fittedAt + 4);
    EXPECT_EQ(decodeJPEG(*again.jpeg)->rgb, decodeJPEG(*first.jpeg)->rgb) << "same quality, same pixels";

    // A quieter image climbs back to the top one step a frame.
    auto quiet = gradientRaster();
    int32_t quality = 0;
    for (int frame = 0; frame < 8 && quality != 86; ++frame) {
        auto r = encoder.encode(quiet.data(), 62);
        ASSERT_TRUE(r.jpeg);
        EXPECT_LE(r.jpeg->size(), keyPacketBudget);
        EXPECT_GT(r.quality, quality);
        quality = r.quality;
    }
    EXPECT_EQ(quality, 86);
    // Starting over forgets where the ladder stood.
    encoder.encode(middling->data(), 62);
    encoder.resetTableCache();
    encoder.encode(middling->data(), 62);
    EXPECT_EQ(encoder.lastLadder().front(), 86);
}

TEST(KeyJPEGEncoder, LearntTablesAreKeptWhenTheImageFits) {
    KeyJPEGEncoder encoder;
    auto px = bandedRaster(30);
    auto first = encoder.encodeAt(px.data(), 70);
    ASSERT_TRUE(first);
    ASSERT_LE(first->size(), keyPacketBudget);
    EXPECT_EQ(encoder.histogramPasses(), 1u);
    // Every later image of the key, at that or another quality, codes with learnt tables.
    for (int32_t q : {70, 74, 62, 70}) {
        auto out = encoder.encodeAt(px.data(), q);
        ASSERT_TRUE(out);
        EXPECT_TRUE(isBaselineJPEG(*out));
        EXPECT_TRUE(decodeJPEG(*out));
    }
    EXPECT_EQ(encoder.histogramPasses(), 1u);
    EXPECT_EQ(encoder.tableHits(), 4u);
}

TEST(KeyJPEGEncoder, MinimumAbove86GivesEmptyWithoutAttempts) {
    KeyJPEGEncoder encoder;
    auto px = gradientRaster();
    auto result = encoder.encode(px.data(), 90);
    ASSERT_TRUE(result.jpeg);
    EXPECT_TRUE(result.jpeg->empty());
    EXPECT_EQ(result.quality, 0);
    EXPECT_EQ(encoder.attempts(), 0u);
}

TEST(KeyJPEGEncoder, TableCacheHitsOnRepeatAndResets) {
    KeyJPEGEncoder encoder;
    auto px = noiseRaster(3, 40);
    auto first = encoder.encodeAt(px.data(), 70);
    ASSERT_TRUE(first);
    EXPECT_EQ(encoder.histogramPasses(), 1u);
    if (first->size() + 512 <= keyPacketBudget) {
        auto second = encoder.encodeAt(px.data(), 70);
        ASSERT_TRUE(second);
        EXPECT_EQ(encoder.tableHits(), 1u);
        EXPECT_TRUE(decodeJPEG(*second));
        encoder.resetTableCache();
        ASSERT_TRUE(encoder.encodeAt(px.data(), 70));
        EXPECT_EQ(encoder.histogramPasses(), 2u);
    }
    // Stored tables learnt on a quiet image still encode a busier one (completed tables).
    auto quiet = gradientRaster();
    KeyJPEGEncoder other;
    ASSERT_TRUE(other.encodeAt(quiet.data(), 60));
    auto busier = noiseRaster(9, 12);
    auto out = other.encodeAt(busier.data(), 60);
    ASSERT_TRUE(out);
    auto decoded = decodeJPEG(*out);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 118);
}

TEST(KeyJPEGEncoder, NoTableCacheAndFrameEncoderTexts) {
    KeyJPEGEncoder encoder(true);
    auto px = gradientRaster();
    encoder.resetTableCache();
    ASSERT_TRUE(encoder.encodeAt(px.data(), 80));
    EXPECT_EQ(encoder.tableHits(), 0u);
    EXPECT_EQ(encoder.histogramPasses(), 0u);
    FrameEncoder none(nullptr);
    EXPECT_EQ(none.lastError(), "JPEG requires a platform encoder");
    FrameEncoder some(std::make_shared<KeyJPEGEncoder>());
    EXPECT_EQ(some.lastError(), "");
}

TEST(KeyJPEGEncoder, HuffmanCompletionCoversEverySymbol) {
    uint8_t counts[17] = {};
    uint8_t symbols[256] = {};
    counts[1] = 1;
    counts[2] = 1;
    symbols[0] = 0;
    symbols[1] = 1;
    ASSERT_TRUE(jpegdetail::completeHuffmanTable(counts, symbols, true));
    int total = 0;
    double kraft = 0;
    for (int len = 1; len <= 16; ++len) {
        total += counts[len];
        kraft += counts[len] / double(1 << len);
    }
    EXPECT_EQ(total, 12);
    EXPECT_LE(kraft, 1.0);
}

TEST(KeyJPEGEncoder, PerformanceGateNeedsExactlyOne) {
    vazadar::testing::ScopedEnvironment environment;
    for (const char* value : {"true", "01", "", "1"}) {
        environment.set("VAZADAR_PERF_GATE", value);
        EXPECT_EQ(performanceGateFromEnvironment(), std::string(value) == "1") << value;
    }
    // With the gate on the encoder counts its CPU time.
    KeyJPEGEncoder sampled;
    auto px = noiseRaster(4);
    sampled.encode(px.data(), 20);
    EXPECT_GT(sampled.cpuNanoseconds(), 0u);
}
