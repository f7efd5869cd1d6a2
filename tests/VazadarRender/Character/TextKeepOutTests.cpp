#include <gtest/gtest.h>

#include <vector>

#include "VazadarRender/Character/TextKeepOut.hpp"

using namespace vazadar;

namespace {

// A 120-pixel bitmap (one pixel per unit) with a solid square from 20 to 100.
std::vector<uint8_t> solidSquare(uint8_t value, uint8_t alpha) {
    std::vector<uint8_t> px(120 * 120 * 4, 0);
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 100; ++x) {
            uint8_t* p = px.data() + (y * 120 + x) * 4;
            p[0] = p[1] = p[2] = value;
            p[3] = alpha;
        }
    return px;
}

const SceneRect squareBounds{20, 20, 80, 80, false};

}  // namespace

TEST(TextKeepOut, SolidCharacterUnderTextIsSoftenedOnlyNearTheText) {
    auto px = solidSquare(200, 255);
    auto before = px;
    quietBehindText(px.data(), 120 * 4, 120, {RectF{40, 40, 40, 20}}, squareBounds);
    const uint8_t* deep = px.data() + (50 * 120 + 60) * 4;
    EXPECT_EQ(deep[3], 204);
    EXPECT_EQ(deep[0], 204 * 200 / 256);
    // More than 2g + 1 pixels from the text nothing changes.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            bool far = x < 40 - 4 || x >= 80 + 4 || y < 40 - 4 || y >= 60 + 4;
            if (!far) continue;
            for (int c = 0; c < 4; ++c) ASSERT_EQ(px[(y * 120 + x) * 4 + c], before[(y * 120 + x) * 4 + c]) << x << "," << y;
        }
}

TEST(TextKeepOut, FaintOrDistantCharactersAreLeftAlone) {
    struct Case {
        uint8_t alpha;
        RectF text;
    };
    const std::vector<Case> cases = {
        {100, RectF{40, 40, 40, 20}},  // below alpha 128 under the text
        {255, RectF{0, 0, 10, 10}},    // text more than 4 units outside the character
        {255, RectF{}},
    };
    for (const auto& c : cases) {
        auto px = solidSquare(200, c.alpha);
        auto before = px;
        quietBehindText(px.data(), 120 * 4, 120, {c.text}, squareBounds);
        EXPECT_EQ(px, before);
    }
    auto px = solidSquare(200, 255);
    auto before = px;
    quietBehindText(px.data(), 120 * 4, 120, {}, squareBounds);
    EXPECT_EQ(px, before);
}

TEST(TextKeepOut, TentBlurKeepsFlatPlanesAndSpreadsAPoint) {
    std::vector<uint8_t> flat(5 * 4, 77), scratch(20), out(20);
    tentBlur(flat.data(), out.data(), scratch.data(), 5, 4, 1, 1);
    EXPECT_EQ(out, flat);
    std::vector<uint8_t> point(5 * 5, 0);
    point[12] = 255;
    std::vector<uint8_t> s2(25), o2(25);
    tentBlur(point.data(), o2.data(), s2.data(), 5, 5, 1, 1);
    EXPECT_EQ(o2[12], 64);  // (2 × 255 + 2) / 4 = 128 across, (2 × 128 + 2) / 4 = 64 down
    EXPECT_GT(o2[12], o2[11]);
    EXPECT_GT(o2[11], o2[10]);
    EXPECT_EQ(o2[0], 0);
}
