// Whole detail tiles: backdrops, shades, characters, text compositing, caches and goldens.
#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

using Look = DetailTileRenderer::Look;
using Picture = DetailTileRenderer::Picture;

constexpr double frameTime = 800000000.25;

TileImage solid(uint32_t rgb, int side = 118) {
    TileImage image = makeTileImage(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(image.get());
    RGBAColor c = RGBAColor::fromRGB(rgb);
    cairo_set_source_rgb(cr, c.red, c.green, c.blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

// A key-sized orb frame: a soft disc on the orb base colour.
TileImage orbFrame(uint32_t rgb) {
    TileImage image = solid(0x0B0908);
    cairo_t* cr = cairo_create(image.get());
    RGBAColor c = RGBAColor::fromRGB(rgb);
    cairo_pattern_t* g = cairo_pattern_create_radial(59, 97, 0, 59, 97, 56);
    cairo_pattern_add_color_stop_rgb(g, 0, c.red, c.green, c.blue);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.043, 0.035, 0.031);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return image;
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

TEST(DetailTileRendererTest, EmptySizesDrawNothingAndTouchNoCache) {
    DetailTileRenderer renderer;
    for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 20}, {5000, 10}}) {
        EXPECT_FALSE(renderer.render(test::sessionText(), std::nullopt, w, h, {}, Look::phone, std::nullopt, 0));
    }
    EXPECT_EQ(renderer.textCount(), 0u);
    EXPECT_EQ(renderer.backdropCount(), 0u);
}

TEST(DetailTileRendererTest, KeypadTileWithoutPictureIsAFlatFill) {
    DetailTileRenderer renderer;
    const uint32_t bg = renderer.orbPalette(AgentKind::claudeCode).bg;
    DetailTileText blank(DetailTileText::Kind::empty);
    auto keypad = renderer.render(blank, std::nullopt, 200, 160, {}, Look::keypad, std::nullopt, frameTime);
    ASSERT_TRUE(keypad);
    EXPECT_EQ(cairo_image_surface_get_format(keypad.get()), CAIRO_FORMAT_RGB24);
    for (auto [x, y] : {std::pair{0, 0}, {199, 159}, {100, 80}}) EXPECT_EQ(test::rgbAt(keypad, x, y), bg);
    EXPECT_EQ(renderer.backdropCount(), 0u);
    // The phone look builds the blurred wash instead, in the same colour.
    auto phone = renderer.render(blank, std::nullopt, 200, 160, {}, Look::phone, std::nullopt, frameTime);
    EXPECT_EQ(renderer.backdropCount(), 1u);
    EXPECT_LE(test::channelDistance(test::rgbAt(phone, 100, 80), bg), 1);
    // With text, the text is on the fill and the far corner stays flat.
    auto text = test::sessionText();
    auto withText = renderer.render(text, std::nullopt, 118, 118, {}, Look::keypad, std::nullopt, frameTime);
    EXPECT_EQ(test::rgbAt(withText, 117, 60), bg);
    long inked = 0;
    for (int x = 9; x < 60; ++x)
        inked += test::channelDistance(test::rgbAt(withText, x, 18), bg) > 60;
    EXPECT_GT(inked, 3);
}

TEST(DetailTileRendererTest, EveryKindInBothLooksAtKeyAndPhoneSizes) {
    DetailTileRenderer renderer;
    const uint32_t bg = renderer.orbPalette(AgentKind::claudeCode).bg;
    const std::pair<int, int> sizes[] = {{118, 118}, {236, 236}, {342, 254}, {600, 150}, {192, 177}};
    for (auto kind : {DetailTileText::Kind::session, DetailTileText::Kind::hub, DetailTileText::Kind::other,
                      DetailTileText::Kind::empty}) {
        auto text = test::sessionText();
        text.kind = kind;
        for (auto look : {Look::phone, Look::keypad}) {
            for (auto [w, h] : sizes) {
                SCOPED_TRACE(testing::Message() << toString(kind) << " " << w << "x" << h);
                auto tile = renderer.render(text, Picture::orb(orbFrame(0x8060F0)), w, h, {}, look, std::nullopt,
                                            frameTime);
                ASSERT_TRUE(tile);
                EXPECT_EQ(cairo_image_surface_get_width(tile.get()), w);
                EXPECT_EQ(cairo_image_surface_get_height(tile.get()), h);
                // The title's first letters ink the top-left corner, except on an empty tile.
                long inked = 0;
                const double pad = renderer.textStyle(text, w, h, look).m.pad;
                for (int y = int(pad); y < int(pad) + 12; ++y)
                    for (int x = int(pad); x < int(pad) + 20; ++x)
                        inked += test::channelDistance(test::rgbAt(tile, x, y), bg) > 80;
                EXPECT_EQ(inked > 0, kind != DetailTileText::Kind::empty);
            }
        }
    }
}

TEST(DetailTileRendererTest, KeyPictureWashesTheAverageColour) {
    DetailTileRenderer renderer;
    const uint32_t bg = renderer.orbPalette(AgentKind::claudeCode).bg;
    const uint32_t key = 0xC04020;
    DetailTileText blank(DetailTileText::Kind::empty);
    auto tile = renderer.render(blank, Picture::key(solid(key)), 236, 236, {}, Look::keypad, std::nullopt, 0);
    ASSERT_TRUE(tile);
    // 45% background at the bottom, 10% at the orb height, 66% at the top.
    const double orbY = std::round(236 - 42.0);
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, 118, 235), mix(key, bg, 0.45)), 8);
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, 118, int(orbY)), mix(key, bg, 0.1)), 8);
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, 118, 0), mix(key, bg, 0.66)), 8);
}

TEST(DetailTileRendererTest, ResidentOrbShowsThroughTheFadeCore) {
    DetailTileRenderer renderer;
    const uint32_t bg = renderer.orbPalette(AgentKind::claudeCode).bg;
    const uint32_t orb = 0x40C0F0;
    DetailTileText blank(DetailTileText::Kind::empty);
    auto tile = renderer.render(blank, Picture::orb(solid(orb)), 342, 254, {}, Look::phone, std::nullopt, 0);
    ASSERT_TRUE(tile);
    PointF c = DetailTileRenderer::orbCentre(342, 254);
    double r = DetailTileRenderer::orbRadius(342, 254);
    // The core is clear, under the 38% scrim.
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, int(c.x), int(c.y)), mix(orb, bg, 0.38)), 8);
    // Beyond the radius the background is opaque.
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, int(c.x), int(c.y - r - 16)), bg), 3);
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, 2, 2), bg), 2);
}

TEST(DetailTileRendererTest, TravellingOrbsAreDiscsAtTheirWeight) {
    DetailTileRenderer renderer;
    const uint32_t bg = renderer.orbPalette(AgentKind::claudeCode).bg;
    const uint32_t orb = 0x30E060;
    DetailTileText blank(DetailTileText::Kind::empty);
    TileTravelDecoration decoration;
    decoration.orbs.push_back({solid(orb), PointF{-100, 0}, TileSize{236, 236}, 0.5});
    auto tile = renderer.render(blank, std::nullopt, 236, 236, decoration, Look::phone, std::nullopt, 0);
    ASSERT_TRUE(tile);
    // Its own centre (x 118 - 100, y 236 - 42) at half opacity, then the 38% scrim.
    uint32_t half = mix(orb, bg, 0.5);
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, 18, 194), mix(half, bg, 0.38)), 10);
    // Outside its disc of radius 112: background.
    EXPECT_LE(test::channelDistance(test::rgbAt(tile, 200, 20), bg), 2);

    // Keypad: a resident orb with travellers gets no shade at all.
    const uint32_t own = 0xE0A040;
    TileTravelDecoration keypadDecoration;
    keypadDecoration.orbs.push_back({solid(orb), PointF{400, 0}, TileSize{118, 118}, 1});
    auto keypad = renderer.render(blank, Picture::orb(solid(own)), 118, 118, keypadDecoration, Look::keypad,
                                  std::nullopt, 0);
    EXPECT_LE(test::channelDistance(test::rgbAt(keypad, 59, 97), own), 4);
}

TEST(DetailTileRendererTest, BackdropBitmapsAreQuarterSizeAndBounded) {
    DetailTileRenderer renderer;
    const OrbPalette& palette = renderer.orbPalette(std::nullopt);
    struct Row {
        int w, h, qw, qh;
    } rows[] = {{3, 3, 1, 1}, {400, 300, 100, 75}, {118, 118, 30, 30}, {1, 9, 1, 3}};
    for (const auto& r : rows) {
        auto pair = renderer.backdrop(std::nullopt, palette, r.w, r.h, {}, true, false);
        ASSERT_TRUE(pair);
        EXPECT_EQ(cairo_image_surface_get_width(pair->backdrop.get()), r.qw);
        EXPECT_EQ(cairo_image_surface_get_height(pair->blurTarget.get()), r.qh);
    }
    DetailTileRenderer fresh;
    for (int i = 0; i < 8; ++i) fresh.backdrop(std::nullopt, palette, 50 + i, 50, {}, true, false);
    EXPECT_EQ(fresh.backdropCount(), 8u);
    fresh.backdrop(std::nullopt, palette, 90, 50, {}, true, false);
    EXPECT_EQ(fresh.backdropCount(), 1u);
}

TEST(DetailTileRendererTest, ShadesAreKeptPerBackgroundColour) {
    DetailTileRenderer renderer;
    OrbPalette first = renderer.orbPalette(std::nullopt);
    OrbPalette second = first;
    second.bg = 0x203040;
    auto like = makeTileImage(CAIRO_FORMAT_RGB24, 30, 30);
    auto a = renderer.shade(DetailTileRenderer::Shade::wash, first, 118, 118, like);
    auto b = renderer.shade(DetailTileRenderer::Shade::wash, second, 118, 118, like);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(renderer.shadeCount(), 2u);
    // Premultiplied bg at 66% at the top row.
    const unsigned char* p = tilePixel(b, 15, 0);
    EXPECT_NEAR(p[0], 0x40 * 0.66, 2);
    EXPECT_NEAR(p[2], 0x20 * 0.66, 2);
    EXPECT_EQ(renderer.shade(DetailTileRenderer::Shade::wash, first, 118, 118, like).get(), a.get());
    for (int i = 0; i < 20; ++i) renderer.shade(DetailTileRenderer::Shade::orbScrim, first, 100 + i, 100, like);
    EXPECT_LE(renderer.shadeCount(), 16u);
}

TEST(DetailTileRendererTest, PalettesAreCachedWithinABound) {
    DetailTileRenderer renderer;
    Appearance appearance = Appearance::standard();
    std::vector<AgentKind> agents;
    for (int i = 0; i < 40; ++i) {
        AgentKind kind{"com.example.agent" + std::to_string(i)};
        AdapterPaletteSpec spec;
        spec.baseHue = 5.0 * i;
        appearance.agentPalettes[kind] = spec;
        agents.push_back(kind);
    }
    renderer.setAppearance(appearance);
    for (const auto& a : agents) renderer.orbPalette(a);
    EXPECT_EQ(renderer.paletteCount(), DetailTileRenderer::paletteCapacity);
    const OrbPalette& again = renderer.orbPalette(agents.back());
    EXPECT_EQ(again, OrbPalette::forSpec(appearance.agentPalettes[agents.back()]));
}

TEST(DetailTileRendererTest, PictureMarksAndTheirKeys) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    EXPECT_EQ(renderer.pictureKey(text), std::optional<std::string>("m:" + KeyGlyph::monogram(AgentKind::claudeCode)));
    DetailTileText hub(DetailTileText::Kind::hub);
    hub.agent = AgentKind::claudeCode;
    EXPECT_FALSE(renderer.pictureKey(hub));

    // A 28 x 28 icon PNG.
    TileImage icon = makeTileImage(CAIRO_FORMAT_ARGB32, 28, 28);
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(
        icon.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    Appearance appearance = renderer.appearance();
    appearance.providerIconPNGs[AgentKind::claudeCode] = png;
    renderer.setAppearance(appearance);
    EXPECT_EQ(renderer.pictureKey(text), std::optional<std::string>("i1:claude-code"));
    appearance.providerIconPNGs[AgentKind::claudeCode].push_back(0);
    renderer.setAppearance(appearance);
    EXPECT_EQ(renderer.iconsVersion(), 2);
    appearance.keyGlyphs = false;
    renderer.setAppearance(appearance);
    EXPECT_FALSE(renderer.pictureKey(text));
}

Appearance nekoAppearance() {
    Appearance appearance = Appearance::standard();
    appearance.agentKeypadThemes[AgentKind::claudeCode] = KeypadTheme::neko;
    return appearance;
}

TEST(DetailTileRendererTest, CharacterStandsOnTheBottomEdge) {
    ASSERT_TRUE(CharacterRenderer::shared().hasCharacter("neko"));
    DetailTileRenderer renderer;
    Appearance appearance = nekoAppearance();
    appearance.keyGlyphs = false;
    renderer.setAppearance(appearance);
    const uint32_t bg = renderer.orbPalette(AgentKind::claudeCode).bg;
    auto text = test::sessionText();
    text.activity = SessionActivity::thinking;
    text.title = text.state = text.tool = text.timer = "";
    text.lines = {};
    EXPECT_EQ(renderer.characterActivity(text), SessionActivity::thinking);
    auto tile = renderer.render(text, Picture::orb(solid(0xFF0000)), 300, 118, {}, Look::phone, std::nullopt,
                                frameTime);
    ASSERT_TRUE(tile);
    long inSquare = 0, outside = 0;
    for (int y = 0; y < 118; ++y) {
        for (int x = 0; x < 300; ++x) {
            bool differs = test::channelDistance(test::rgbAt(tile, x, y), bg) > 8;
            if (x >= 91 && x < 209) inSquare += differs;
            else outside += differs;
        }
    }
    EXPECT_GT(inSquare, 500);
    EXPECT_EQ(outside, 0);  // no orb backdrop behind a character

    // An empty activity shows no character; the orb backdrop comes back.
    text.activity = SessionActivity::empty;
    EXPECT_FALSE(renderer.characterActivity(text));
    // Different sessions move out of step.
    text.activity = SessionActivity::thinking;
    auto other = text;
    other.uid = "claude-code/local/s2";
    auto a = renderer.render(text, std::nullopt, 118, 118, {}, Look::phone, std::nullopt, frameTime);
    auto b = renderer.render(other, std::nullopt, 118, 118, {}, Look::phone, std::nullopt, frameTime);
    long differing = 0;
    for (int y = 0; y < 118; ++y)
        for (int x = 0; x < 118; ++x) differing += test::rgbAt(a, x, y) != test::rgbAt(b, x, y);
    EXPECT_GT(differing, 0);
}

TEST(DetailTileRendererTest, SteadyCrossFadeKeepsTheTitleStill) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.agent.reset();
    auto plain = renderer.render(text, std::nullopt, 342, 254, {}, Look::phone, std::nullopt, 0);
    TileTravelDecoration steady;
    steady.steady = true;
    steady.textAlpha = 0;
    auto tile = renderer.render(text, std::nullopt, 342, 254, steady, Look::phone, std::nullopt, 0);
    ASSERT_TRUE(plain && tile);
    auto rects = renderer.steadyClipRects(text, 342, 254, Look::phone);
    ASSERT_TRUE(rects);
    const int titleRows = int((*rects)[0].height);
    const uint32_t bg = renderer.orbPalette(std::nullopt).bg;
    long titleDiff = 0, restInk = 0;
    for (int y = 0; y < 254; ++y)
        for (int x = 0; x < 342; ++x) {
            if (y < titleRows) titleDiff += test::rgbAt(plain, x, y) != test::rgbAt(tile, x, y);
            else restInk += test::channelDistance(test::rgbAt(tile, x, y), bg) > 2;
        }
    EXPECT_EQ(titleDiff, 0);
    EXPECT_EQ(restInk, 0);
}

TEST(DetailTileRendererTest, OddTimesAndClocksDrawWithoutFailing) {
    DetailTileRenderer renderer;
    renderer.setAppearance(nekoAppearance());
    auto text = test::sessionText();
    text.activity = SessionActivity::thinking;
    const DemoLoopClock demo = DemoLoopClock::make(DemoLoopProfile::hero60_v1, 59.99, 2);
    for (double t : {std::nan(""), HUGE_VAL, -1.0e300, 1.0e18}) {
        for (auto clock : {std::optional<DemoLoopClock>{}, std::optional<DemoLoopClock>{demo}}) {
            auto tile = renderer.render(text, std::nullopt, 118, 118, {}, Look::keypad, clock, t);
            ASSERT_TRUE(tile) << t;
            EXPECT_EQ(cairo_image_surface_get_width(tile.get()), 118);
        }
    }
}

TEST(DetailTileRendererTest, Goldens) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.isRemote = true;
    text.exitLine = "Hold to stop";
    test::compareGolden("tile-phone",
                        renderer.render(text, Picture::orb(orbFrame(0xE08040)), 342, 254, {}, Look::phone,
                                        std::nullopt, frameTime));
    test::compareGolden("tile-keypad",
                        renderer.render(text, Picture::orb(orbFrame(0x60A0F0)), 118, 118, {}, Look::keypad,
                                        std::nullopt, frameTime));
    test::compareGolden("tile-wide", renderer.render(text, std::nullopt, 600, 150, {}, Look::phone, std::nullopt,
                                                     frameTime));
    DetailTileRenderer characters;
    characters.setAppearance(nekoAppearance());
    text.activity = SessionActivity::thinking;
    test::compareGolden("tile-character", characters.render(text, std::nullopt, 192, 177, {}, Look::phone,
                                                            std::nullopt, 1000.0));
}

}  // namespace
}  // namespace vazadar
