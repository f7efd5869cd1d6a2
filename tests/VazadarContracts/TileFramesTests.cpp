#include "VazadarContracts/Pad/TileFrames.hpp"

#include <gtest/gtest.h>

#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

namespace vazadar {
namespace {

TEST(TileFramesTest, PhoneLayouts) {
    struct Case {
        const char* name;
        std::optional<PadTileLayout> layout;
        TileFrame key3, key5, hub;
    };
    const Case cases[] = {
        // Exactly three tiles wide: four columns; the negative gap becomes 0.
        {"four columns", PadTileLayout::rect(100, 100, 300, 60), {300, 0, 100, 100}, {100, 100, 100, 100}, {0, 200, 300, 60}},
        // Two columns; a gap of 96 is held at 32.
        {"two columns", PadTileLayout::rect(100, 100, 296, 60), {132, 132, 100, 100}, {132, 264, 100, 100}, {0, 528, 296, 60}},
        {"two columns, small gap", PadTileLayout::rect(100, 110, 210, 60), {110, 120, 100, 110}, {110, 240, 100, 110},
         {0, 480, 210, 60}},
        // The kind plays no part.
        {"square pad", PadTileLayout::square(118), {118, 118, 118, 118}, {118, 236, 118, 118}, {0, 472, 118, 118}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.layout) << c.name;
        auto frames = tileFrames(*c.layout);
        EXPECT_EQ(frames[0], (TileFrame{0, 0, double(c.layout->tileWidth()), double(c.layout->tileHeight())})) << c.name;
        EXPECT_EQ(frames[3], c.key3) << c.name;
        EXPECT_EQ(frames[5], c.key5) << c.name;
        EXPECT_EQ(frames[8], c.hub) << c.name;
    }
}

TEST(TileFramesTest, FixedGridGapDerivesFromTheWidth) {
    auto wide = gridTileFrames(192, 104);
    EXPECT_EQ(wide[4], (TileFrame{198, 110, 192, 104}));
    EXPECT_EQ(wide[8], (TileFrame{396, 220, 192, 104}));
    auto narrow = gridTileFrames(100, 300);
    EXPECT_EQ(narrow[4], (TileFrame{103, 303, 100, 300}));
}

TEST(TileFramesTest, EveryFormFactorPlacesNineFramesInsideItsGrid) {
    for (auto f : popoverFormFactorAllCases) {
        const double scale = 2.0;
        auto frames = tileFrames(f, scale);
        auto [canvasW, canvasH] = canvasMetrics(f);
        const double gridH = f == PopoverFormFactor::keypad ? canvasH : canvasH + 70;
        for (int64_t k = 0; k < 9; ++k) {
            EXPECT_GE(frames[k].x, 0);
            EXPECT_LE(frames[k].x + frames[k].width, canvasW * scale + 1e-9) << toString(f) << k;
            EXPECT_LE(frames[k].y + frames[k].height, gridH * scale + 1e-9) << toString(f) << k;
            auto [w, h] = tilePixelSize(f, k, scale);
            EXPECT_EQ(w, int64_t(std::round(frames[k].width)));
            EXPECT_EQ(h, int64_t(std::round(frames[k].height)));
            for (int64_t j = 0; j < k; ++j) {
                const bool apart = frames[j].x + frames[j].width <= frames[k].x || frames[k].x + frames[k].width <= frames[j].x ||
                                   frames[j].y + frames[j].height <= frames[k].y || frames[k].y + frames[k].height <= frames[j].y;
                EXPECT_TRUE(apart) << toString(f) << " " << j << " " << k;
            }
        }
    }
}

}  // namespace
}  // namespace vazadar
