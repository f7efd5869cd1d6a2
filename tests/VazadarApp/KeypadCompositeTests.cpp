#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar::testing {
namespace {

using RGB = std::array<uint8_t, 3>;
const RGB black{0, 0, 0};
const RGB missing{11, 9, 8};

PadImageRef solid(RGB colour, int side = 118) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < side * side; ++i) rgb.insert(rgb.end(), colour.begin(), colour.end());
    return PadImage::fromRGB(rgb, side, side);
}

RGB keyColour(int key) { return {static_cast<uint8_t>(20 * key + 30), static_cast<uint8_t>(200 - 10 * key), 77}; }

TEST(KeypadCompositeTest, NineMissingKeysOnBlack) {
    std::vector<PadImageRef> none(9);
    auto composite = keypadCompositeImage(none);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->width(), 434);
    EXPECT_EQ(composite->height(), 434);
    struct Probe {
        int x, y;
        RGB colour;
    };
    const Probe probes[] = {
        {0, 0, missing},     {117, 117, missing}, {118, 0, black},    {157, 50, black},  {158, 0, missing},
        {433, 433, missing}, {316, 316, missing}, {315, 316, black},  {50, 118, black},  {50, 157, black},
        {50, 158, missing},  {275, 275, missing}, {276, 276, black},  {433, 0, missing}, {0, 433, missing},
    };
    for (const auto& p : probes) EXPECT_EQ(composite->pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(KeypadCompositeTest, EachKeyLandsInItsSquare) {
    std::vector<PadImageRef> keys;
    for (int k = 0; k < 9; ++k) keys.push_back(solid(keyColour(k)));
    auto composite = keypadCompositeImage(keys);
    ASSERT_TRUE(composite);
    struct Case {
        int key;
        int x, y;  // top-left corner, y down
    };
    const Case cases[] = {{0, 0, 0},     {1, 158, 0},   {2, 316, 0},   {3, 0, 158},  {4, 158, 158},
                          {5, 316, 158}, {6, 0, 316},   {7, 158, 316}, {8, 316, 316}};
    for (const auto& c : cases) {
        EXPECT_EQ(composite->pixel(c.x, c.y), keyColour(c.key)) << c.key;
        EXPECT_EQ(composite->pixel(c.x + 117, c.y + 117), keyColour(c.key)) << c.key;
        EXPECT_EQ(composite->pixel(c.x + 59, c.y + 59), keyColour(c.key)) << c.key;
    }
}

TEST(KeypadCompositeTest, OtherSizesAreScaledIntoTheSquareAndMissingEntriesFilled) {
    std::vector<PadImageRef> keys(9);
    keys[4] = solid({250, 10, 10}, 236);
    auto composite = keypadCompositeImage(keys);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->pixel(158 + 59, 158 + 59), (RGB{250, 10, 10}));
    EXPECT_EQ(composite->pixel(158 + 118, 158 + 59), black);
    EXPECT_EQ(composite->pixel(0, 0), missing);
    // Fewer than nine entries: the rest stay black.
    std::vector<PadImageRef> two(2);
    auto partial = keypadCompositeImage(two);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->pixel(158, 0), missing);
    EXPECT_EQ(partial->pixel(316, 0), black);
}

TEST(KeypadCompositeTest, DecodesKeyJPEGs) {
    std::vector<uint8_t> bgrx(118 * 118 * 4);
    for (size_t i = 0; i < bgrx.size(); i += 4) {
        bgrx[i] = 40;
        bgrx[i + 1] = 120;
        bgrx[i + 2] = 200;
    }
    auto jpeg = encodeJPEG(bgrx.data(), 118, 118, 118 * 4, 95);
    ASSERT_TRUE(jpeg);
    auto image = decodeKeyJPEG(*jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 118);
    auto pixel = image->pixel(60, 60);
    EXPECT_NEAR(pixel[0], 200, 4);
    EXPECT_NEAR(pixel[1], 120, 4);
    EXPECT_NEAR(pixel[2], 40, 4);
    const std::vector<uint8_t> garbage{0xFF, 0xD8, 0x00, 0x01};
    EXPECT_FALSE(decodeKeyJPEG(garbage));
    EXPECT_FALSE(decodeKeyJPEG({}));
}

}  // namespace
}  // namespace vazadar::testing
