// The settings preview's tiles: dark ground, lifted orb backdrop, characters and cached text.
#include <gtest/gtest.h>

#include <array>

#include "VazadarRender/Tiles/NativeTileComposer.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

TileImage solid(uint32_t rgb) {
    TileImage image = makeTileImage(CAIRO_FORMAT_ARGB32, 118, 118);
    cairo_t* cr = cairo_create(image.get());
    RGBAColor c = RGBAColor::fromRGB(rgb);
    cairo_set_source_rgb(cr, c.red, c.green, c.blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

Appearance hidden() {
    Appearance a = Appearance::standard();
    a.textHidden = true;
    return a;
}

TEST(NativeTileComposerTest, DarkFloorLiftInCairoByteOrder) {
    struct Row {
        std::array<int, 3> rgb, lifted;
    } rows[] = {
        {{0, 0, 0}, {9, 9, 8}},
        {{11, 9, 8}, {20, 18, 16}},
        {{32, 0, 0}, {32, 0, 0}},
        {{0, 0, 40}, {0, 0, 40}},
        // m = 21: d = 10/21, s = 1 - d²(3 - 2d) ≈ 0.5355.
        {{21, 5, 2}, {26, 10, 6}},
    };
    for (const auto& r : rows) {
        unsigned char px[4] = {static_cast<unsigned char>(r.rgb[2]), static_cast<unsigned char>(r.rgb[1]),
                               static_cast<unsigned char>(r.rgb[0]), 255};
        NativeTileComposer::liftDarkFloor(px, 4, 1, 1);
        EXPECT_EQ(px[2], r.lifted[0]) << r.rgb[0] << "," << r.rgb[1] << "," << r.rgb[2];
        EXPECT_EQ(px[1], r.lifted[1]);
        EXPECT_EQ(px[0], r.lifted[2]);
        EXPECT_EQ(px[3], 255);
    }
}

TEST(NativeTileComposerTest, EmptyAndZeroSizedTiles) {
    NativeTileComposer composer;
    DetailTileRenderer renderer;
    DetailTileText blank(DetailTileText::Kind::empty);
    EXPECT_FALSE(composer.render(test::sessionText(), nullptr, 0, 177, renderer, Appearance::standard(), 0, {}));
    auto tile = composer.render(blank, solid(0xFF0000), 192, 177, renderer, Appearance::standard(), 0, {});
    ASSERT_TRUE(tile);
    for (auto [x, y] : {std::pair{0, 0}, {191, 176}, {96, 150}})
        EXPECT_EQ(test::rgbAt(tile, x, y), NativeTileComposer::darkGround);
    EXPECT_EQ(composer.cacheCount(), 0u);
}

TEST(NativeTileComposerTest, OrbBackdropOrDarkGround) {
    NativeTileComposer composer;
    DetailTileRenderer renderer;
    renderer.setAppearance(hidden());
    auto text = test::sessionText();
    auto withOrb = composer.render(text, solid(0xE02010), 192, 177, renderer, hidden(), 0, {});
    ASSERT_TRUE(withOrb);
    // The orb square is as wide as the tile: red everywhere, red stays red (no byte swap).
    uint32_t centre = test::rgbAt(withOrb, 96, 120);
    EXPECT_GT(int(centre >> 16), 0xC0);
    EXPECT_LT(int(centre & 0xFF), 0x30);
    auto bare = composer.render(text, nullptr, 192, 177, renderer, hidden(), 0, {});
    EXPECT_EQ(test::rgbAt(bare, 96, 120), NativeTileComposer::darkGround);
    // A black orb frame is lifted off the floor.
    auto black = composer.render(text, solid(0x000000), 192, 177, renderer, hidden(), 0, {});
    EXPECT_EQ(test::rgbAt(black, 96, 120), 0x090908u);
    EXPECT_EQ(composer.cacheCount(), 0u);
}

TEST(NativeTileComposerTest, CharacterOnTheDarkGround) {
    NativeTileComposer composer;
    DetailTileRenderer renderer;
    Appearance neko = hidden();
    neko.agentKeypadThemes[AgentKind::claudeCode] = KeypadTheme::neko;
    renderer.setAppearance(neko);
    auto text = test::sessionText();
    text.activity = SessionActivity::thinking;
    EXPECT_EQ(NativeTileComposer::characterActivity(neko, text), SessionActivity::thinking);
    auto tile = composer.render(text, solid(0xE02010), 192, 177, renderer, neko, 1000, {});
    ASSERT_TRUE(tile);
    long inSquare = 0;
    for (int y = 0; y < 177; ++y) {
        for (int x = 0; x < 192; ++x) {
            bool ground = test::rgbAt(tile, x, y) == NativeTileComposer::darkGround;
            if (x < 7 || x > 184) {
                EXPECT_TRUE(ground) << x << "," << y;
            } else {
                inSquare += !ground;
            }
        }
    }
    EXPECT_GT(inSquare, 500);
    text.activity = SessionActivity::empty;
    EXPECT_FALSE(NativeTileComposer::characterActivity(neko, text));
}

TEST(NativeTileComposerTest, TextLayersAreCachedAndBounded) {
    NativeTileComposer composer;
    DetailTileRenderer renderer;
    const Appearance& standard = Appearance::standard();
    auto text = test::sessionText();
    composer.render(text, nullptr, 192, 177, renderer, standard, 0, {});
    composer.render(text, nullptr, 192, 177, renderer, standard, 5, {});
    EXPECT_EQ(composer.cacheCount(), 1u);
    EXPECT_EQ(renderer.textLayouts(), 1);
    auto later = text;
    later.timer = "1:06";
    composer.render(later, nullptr, 192, 177, renderer, standard, 0, {});
    EXPECT_EQ(composer.cacheCount(), 2u);
    // A preview that switches typeface shows the new face at once.
    renderer.setTypeface(TypefacePreset::inter);
    composer.render(later, nullptr, 192, 177, renderer, standard, 0, {});
    EXPECT_EQ(composer.cacheCount(), 3u);
    // A running timer never grows the cache beyond its bound.
    for (int i = 0; i < 100; ++i) {
        later.timer = "2:" + std::to_string(i);
        composer.render(later, nullptr, 64, 60, renderer, standard, 0, {});
    }
    EXPECT_EQ(composer.cacheCount(), NativeTileComposer::cacheCapacity);
    // Hidden text neither draws nor caches.
    NativeTileComposer quiet;
    quiet.render(text, nullptr, 192, 177, renderer, hidden(), 0, {});
    EXPECT_EQ(quiet.cacheCount(), 0u);
}

TEST(NativeTileComposerTest, FontGenerationIsPartOfTheKey) {
    int64_t generation = 0;
    NativeTileComposer composer;
    DetailTileRenderer renderer(std::nullopt, [&] { return generation; });
    auto text = test::sessionText();
    composer.render(text, nullptr, 192, 177, renderer, Appearance::standard(), 0, {});
    ++generation;
    composer.render(text, nullptr, 192, 177, renderer, Appearance::standard(), 0, {});
    EXPECT_EQ(composer.cacheCount(), 2u);
}

TEST(NativeTileComposerTest, IdentityText) {
    auto text = test::sessionText();
    EXPECT_EQ(NativeTileComposer::identityText(text),
              "session|Parser rewrite|claude-code|Claude Code|Working|tool|Edit|1:05|[\"Splitting the lexer\", "
              "\"Tests next\"]|false");
    auto same = text;
    same.uid = "other";
    same.exitLine = "x";
    EXPECT_EQ(NativeTileComposer::identityText(same), NativeTileComposer::identityText(text));
}

TEST(NativeTileComposerTest, Golden) {
    NativeTileComposer composer;
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    TileImage orb = makeTileImage(CAIRO_FORMAT_ARGB32, 118, 118);
    cairo_t* cr = cairo_create(orb.get());
    cairo_pattern_t* g = cairo_pattern_create_radial(59, 97, 0, 59, 97, 56);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.5, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 1, 0, 0, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    test::compareGolden("composer-tile", composer.render(text, orb, 192, 177, renderer, Appearance::standard(),
                                                          800000000.0, {}));
}

}  // namespace
}  // namespace vazadar
