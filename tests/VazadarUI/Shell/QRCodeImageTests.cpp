#include "Vazadar/VazadarUI/Shell/QRCodeImage.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace vazadar {
namespace {

bool darkAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(QRCodeImageTests, ScalesTheModulesFiveTimesAtLevelL) {
    // 19 bytes do not fit version 1 at level L (17 bytes): version 2, 25 modules.
    const auto image = makeQRCodeImage("https://example.com");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 125);
    EXPECT_EQ(image->height(), 125);
    // The top-left finder: dark rim, light ring, dark centre, each module 5 pixels wide.
    EXPECT_TRUE(darkAt(*image, 0, 0));
    EXPECT_TRUE(darkAt(*image, 4, 4));
    EXPECT_FALSE(darkAt(*image, 7, 7));
    EXPECT_TRUE(darkAt(*image, 17, 17));
    // Only black and white, in whole 5 × 5 blocks.
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const int grey = qGray(image->pixel(x, y));
            ASSERT_TRUE(grey == 0 || grey == 255) << x << "," << y;
            ASSERT_EQ(darkAt(*image, x, y), darkAt(*image, x - x % 5, y - y % 5)) << x << "," << y;
        }
    }
}

TEST(QRCodeImageTests, TheSameTextGivesTheSameImageAndAnotherTextAnother) {
    const auto first = makeQRCodeImage("https://example.com/a");
    const auto again = makeQRCodeImage("https://example.com/a");
    const auto other = makeQRCodeImage("https://example.com/b");
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(*first, *again);
    EXPECT_NE(*first, *other);
}

TEST(QRCodeImageTests, LevelAndScaleSetTheSize) {
    const QByteArray text("https://example.com");
    struct Case {
        const char* level;
        double scale;
        std::optional<int> side;
    };
    const Case cases[] = {
        {"L", 1, 25},  {"L", 2.5, 63},  {"H", 1, 29},  // level H needs version 3 for 19 bytes
        {"X", 5, {}},  {"", 5, {}},     {"L", 0, {}},  {"L", -1, {}},
        {"L", std::numeric_limits<double>::quiet_NaN(), {}}, {"L", 1e6, {}},
    };
    for (const auto& c : cases) {
        const auto image = makeQRCode(text, c.level, c.scale);
        ASSERT_EQ(image.has_value(), c.side.has_value()) << c.level << " " << c.scale;
        if (image) {
            EXPECT_EQ(image->width(), *c.side) << c.level << " " << c.scale;
        }
    }
}

TEST(QRCodeImageTests, TextsTheCodeCannotHoldGiveNoImage) {
    EXPECT_FALSE(makeQRCodeImage(std::string(3000, 'a')).has_value());
    EXPECT_FALSE(makeQRCodeImage("").has_value());
    EXPECT_TRUE(makeQRCodeImage(std::string(2000, 'a')).has_value());
}

}  // namespace
}  // namespace vazadar
