// Split focus header: the orb square and lens, character placement, the waiting pill, the
// timer and the backdrop.
#include <gtest/gtest.h>

#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Split/SplitFocusRenderer.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

using test::channelDistance;
using test::rgbAt;

TileImage solid(uint32_t rgb, int side = 118) {
    TileImage image = makeTileImage(CAIRO_FORMAT_RGB24, side, side);
    cairo_t* cr = cairo_create(image.get());
    RGBAColor c = RGBAColor::fromRGB(rgb);
    cairo_set_source_rgb(cr, c.red, c.green, c.blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

SplitHeaderContent content() {
    SplitHeaderContent c;
    c.title = "Parser rewrite";
    c.provider = "Claude Code";
    c.state = "Waiting";
    c.agent = AgentKind::claudeCode;
    c.activity = SessionActivity::waitingPermission;
    c.uid = "claude-code/local/s1";
    return c;
}

TEST(SplitHeader, OrbSquareFollowsTheHeight) {
    SplitFocusRenderer r;
    const TileImage orb = solid(0xE08040);
    struct Case {
        int height;
        PointF centre;
        double side;
    };
    for (const Case& k : {Case{30, {19, 15}, 30}, Case{60, {26, 30}, 44}}) {
        TileImage image = r.header(content(), 400, k.height, 1, nullptr, 0, orb, std::nullopt);
        ASSERT_TRUE(image);
        EXPECT_LT(channelDistance(rgbAt(image, int(k.centre.x), int(k.centre.y)), 0xE08040), 8) << k.height;
        // Just outside the lens's disc on the left the orb does not show.
        EXPECT_GT(channelDistance(rgbAt(image, int(k.centre.x - k.side / 2) + 4 - 4, int(k.centre.y)), 0xE08040),
                  40);
    }
}

TEST(SplitHeader, LensFadesTheBackgroundColour) {
    TileImage lensed = makeTileImage(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(lensed.get());
    SplitFocusRenderer::drawOrbLens(solid(0x0B0908), cr, RectF{0, 0, 40, 40});
    cairo_destroy(cr);
    EXPECT_EQ(test::alphaSum(lensed), 0);
    lensed = makeTileImage(CAIRO_FORMAT_ARGB32, 40, 40);
    cr = cairo_create(lensed.get());
    SplitFocusRenderer::drawOrbLens(solid(0x0B0908 + 0x180000), cr, RectF{0, 0, 40, 40});
    cairo_destroy(cr);
    EXPECT_EQ(test::alphaAt(lensed, 20, 20), 255);  // 24 from the background keeps the full mask
    EXPECT_EQ(test::alphaAt(lensed, 0, 0), 0);       // outside the disc
}

TEST(SplitHeader, WaitingPillAndTimer) {
    SplitFocusRenderer r;
    const SplitPalette P = r.palette(AgentKind::claudeCode);
    auto c = content();
    TileImage none = r.header(c, 400, 60, 1, nullptr, 0, nullptr, std::nullopt);
    c.waiting = 3;
    TileImage pill = r.header(c, 400, 60, 1, nullptr, 0, nullptr, std::nullopt);
    // The pill's top edge at x 354 (W - 88 + 42), y (60 - 22) / 2.
    EXPECT_LT(channelDistance(rgbAt(pill, 354, 19), P.accent), channelDistance(rgbAt(none, 354, 19), P.accent));
    c.timer = "1:05";
    TileImage timed = r.header(c, 400, 60, 1, nullptr, 0, nullptr, std::nullopt);
    bool changed = false;
    for (int x = 260; x < 308; ++x)
        for (int y = 20; y < 40; ++y) changed = changed || rgbAt(timed, x, y) != rgbAt(pill, x, y);
    EXPECT_TRUE(changed);  // the timer right-aligned at 400 - 4 - 8 - 84
}

TEST(SplitHeader, CharacterPlacementFitsTheInkHeight) {
    const RectF square{4, 8, 44, 44};
    for (const char* name : {"neko", "ember", "puff"}) {
        auto ink = CharacterRenderer::shared().fixedInk(name);
        auto placement = SplitFocusRenderer::characterPlacement(name, square);
        ASSERT_TRUE(ink && placement) << name;
        const double k = 44 / ink->height;
        EXPECT_DOUBLE_EQ(placement->square.width, 120 * k);
        EXPECT_NEAR(placement->square.x + ink->x * k, 4, 1e-9);
        EXPECT_NEAR(placement->square.y + (ink->y + ink->height / 2) * k, 30, 1e-9);
        EXPECT_DOUBLE_EQ(placement->trailingX, std::max(48.0, 4 + k * ink->width));
    }
    EXPECT_FALSE(SplitFocusRenderer::characterPlacement("nobody", square));
}

TEST(SplitHeader, CharacterThemeDrawsTheCharacterInsteadOfTheLens) {
    SplitFocusRenderer r;
    r.appearance.keypadTheme = KeypadTheme::neko;
    const TileImage orb = solid(0x20E040);
    TileImage image = r.header(content(), 400, 60, 1, nullptr, 0, orb, std::nullopt);
    ASSERT_TRUE(image);
    EXPECT_GT(channelDistance(rgbAt(image, 26, 30), 0x20E040), 40);
    // An agent whose own theme is frosted keeps the lens.
    SplitFocusRenderer missing;
    missing.appearance.agentKeypadThemes[AgentKind::claudeCode] = KeypadTheme::frosted;
    EXPECT_LT(channelDistance(rgbAt(missing.header(content(), 400, 60, 1, nullptr, 0, orb, std::nullopt), 26, 30),
                              0x20E040),
              8);
}

TEST(SplitHeader, BackdropAndEmptySizes) {
    SplitFocusRenderer r;
    EXPECT_FALSE(r.header(content(), 0, 60, 1, nullptr, 0, nullptr, std::nullopt));
    TileImage plain = r.header(content(), 400, 60, 1, nullptr, 0, nullptr, std::nullopt);
    TileImage washed = r.header(content(), 400, 60, 1, solid(0xE08040), 0, nullptr, std::nullopt);
    ASSERT_TRUE(plain && washed);
    long differing = 0;
    for (int y = 0; y < 60; y += 2)
        for (int x = 0; x < 400; x += 2) differing += rgbAt(plain, x, y) != rgbAt(washed, x, y);
    EXPECT_GT(differing, 100);
}

TEST(SplitHeader, Goldens) {
    SplitFocusRenderer r;
    auto c = content();
    c.waiting = 2;
    c.timer = "0:42";
    test::compareGolden("split-header-orb", r.header(c, 480, 96, 2, nullptr, 0, solid(0xE08040), std::nullopt));
    r.appearance.keypadTheme = KeypadTheme::neko;
    test::compareGolden("split-header-character", r.header(c, 480, 96, 2, nullptr, 1.5, nullptr, std::nullopt));
}

}  // namespace
}  // namespace vazadar
