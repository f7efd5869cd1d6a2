// The tray glyph's pixels, drawn offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Tray/MenuGlyph.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

using MenuGlyph::Mode;

const QColor base = QColor::fromRgb(0, 0, 0);
const QColor accent = QColor::fromRgb(255, 0, 0);

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

TEST(MenuGlyphTest, KeysSitOnAThreeByThreeGridWithAnEmptyCentre) {
    testing::qtTestApplication();
    QImage image = MenuGlyph::image(Mode::normal, base, accent, 1);
    ASSERT_EQ(image.size(), QSize(20, 18));
    // Key interiors: columns 2-5, 8-11, 14-17; rows 1-4, 7-10, 13-16 (the centre cell holds the mark).
    for (int x : {3, 9, 15}) {
        for (int y : {2, 8, 14}) {
            if (x == 9 && y == 8) continue;
            EXPECT_NEAR(alphaAt(image, x, y), 115, 2) << x << "," << y;
        }
    }
    // Margins: 2 points at the sides, 1 at the top and bottom; 2-point gaps between keys.
    for (int y = 0; y < 18; ++y) {
        for (int x : {0, 1, 18, 19}) EXPECT_EQ(alphaAt(image, x, y), 0) << x << "," << y;
        // The centre mark reaches into the gaps beside it (rows 6 to 11).
        if (y >= 6 && y <= 11) continue;
        for (int x : {6, 7, 12, 13}) EXPECT_EQ(alphaAt(image, x, y), 0) << x << "," << y;
    }
    for (int x = 0; x < 20; ++x) {
        for (int y : {0, 17}) EXPECT_EQ(alphaAt(image, x, y), 0) << x << "," << y;
    }
}

TEST(MenuGlyphTest, CentreMarkPerMode) {
    testing::qtTestApplication();
    struct Case {
        Mode mode;
        int keyAlpha;      // inside key 0
        QRgb centre;       // at the centre
    };
    std::vector<Case> cases{
        {Mode::normal, 115, qRgba(0, 0, 0, 255)},
        {Mode::waiting, 115, qRgba(255, 0, 0, 255)},
        {Mode::released, 77, qRgba(0, 0, 0, 0)},
        {Mode::waitingReleased, 77, qRgba(255, 0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        QImage image = MenuGlyph::image(c.mode, base, accent, 1).convertToFormat(QImage::Format_ARGB32);
        EXPECT_NEAR(alphaAt(image, 3, 14), c.keyAlpha, 2);
        // Centre (10, 9) falls between pixels; the four around it agree.
        for (int x : {9, 10}) {
            for (int y : {8, 9}) EXPECT_EQ(image.pixel(x, y), c.centre) << x << "," << y;
        }
        // Every mark covers the ring's line, 1.8 to 3 points from the centre.
        EXPECT_GT(alphaAt(image, 12, 8), 200);
    }
    // The normal dot's radius is 2.9 points, the waiting dot's 3.4: only the latter reaches
    // into the pixel from 3 to 4 points right of the centre.
    QImage normal = MenuGlyph::image(Mode::normal, base, accent, 1);
    QImage waiting = MenuGlyph::image(Mode::waiting, base, accent, 1);
    EXPECT_EQ(alphaAt(normal, 13, 8), 0);
    EXPECT_GT(alphaAt(waiting, 13, 8), 60);
}

TEST(MenuGlyphTest, DenseScreensGetTwiceThePixels) {
    testing::qtTestApplication();
    QImage image = MenuGlyph::image(Mode::released, base, accent, 2);
    EXPECT_EQ(image.size(), QSize(40, 36));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_NEAR(alphaAt(image, 6, 30), 77, 2);
    EXPECT_EQ(alphaAt(image, 2, 30), 0);
    auto icon = MenuGlyph::icon(Mode::normal, QPalette(), accent);
    auto sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(20, 18)));
    EXPECT_TRUE(sizes.contains(QSize(40, 36)));
}

TEST(MenuGlyphTest, BaseColourIsThePalettesWindowText) {
    testing::qtTestApplication();
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor::fromRgb(250, 250, 250));
    EXPECT_EQ(MenuGlyph::baseColor(palette), QColor::fromRgb(250, 250, 250));
    QImage light = MenuGlyph::image(Mode::normal, MenuGlyph::baseColor(palette), accent, 1)
                       .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(light.pixel(10, 9), qRgba(250, 250, 250, 255));
}

TEST(MenuGlyphTest, AccentComesFromTheWaitingQuestionRamp) {
    struct Case {
        std::vector<uint32_t> ramp;
        QColor expected;
    };
    std::vector<Case> cases{
        {{0x111111, 0x222222, 0x3366CC, 0x444444}, QColor::fromRgb(0x33, 0x66, 0xCC)},
        {{0x111111, 0x222222}, QColor::fromRgb(224, 112, 63)},
        {{}, QColor::fromRgb(224, 112, 63)},
    };
    for (const auto& c : cases) {
        OrbPalette palette;
        palette.ramps[SessionActivity::waitingQuestion] = c.ramp;
        palette.ramps[SessionActivity::idle] = {1, 2, 3};
        EXPECT_EQ(MenuGlyph::accentColor(palette), c.expected);
    }
    EXPECT_EQ(MenuGlyph::accentColor(OrbPalette{}), MenuGlyph::defaultAccent());
}

TEST(MenuGlyphTest, Descriptions) {
    EXPECT_EQ(MenuGlyph::accessibilityDescription(Mode::normal).toStdString(), "Vazadar: in control");
    EXPECT_EQ(MenuGlyph::accessibilityDescription(Mode::released).toStdString(), "Vazadar: keypad released");
    EXPECT_EQ(MenuGlyph::accessibilityDescription(Mode::waiting).toStdString(), "Vazadar: a session needs you");
    EXPECT_EQ(MenuGlyph::accessibilityDescription(Mode::waitingReleased).toStdString(), "Vazadar: a session needs you");
}

}  // namespace
}  // namespace vazadar
