// The orb raster cache on the real keypad renderer.
#include "Vazadar/VazadarApp/DetailTiles/OrbRasterCache.hpp"

#include <gtest/gtest.h>

#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"

namespace vazadar {
namespace {

OrbImageState orb(std::string id = "s1", int64_t pixels = 64) {
    OrbImageState s;
    s.theme = KeypadTheme::frosted;
    s.palette = Appearance::standard().paletteSpec(AgentKind::claudeCode);
    s.activity = SessionActivity::thinking;
    s.since = Date{800000000};
    s.id = std::move(id);
    s.agent = AgentKind::claudeCode;
    s.pixels = pixels;
    return s;
}

double meanDifference(const PadImageRef& a, const PadImageRef& b) {
    double total = 0;
    for (int y = 0; y < a->height(); ++y)
        for (int x = 0; x < a->width(); ++x) {
            auto p = a->pixel(x, y), q = b->pixel(x, y);
            for (int c = 0; c < 3; ++c) total += std::abs(int(p[c]) - int(q[c]));
        }
    return total / (a->width() * a->height() * 3);
}

TEST(OrbRasterCache, SizesAndVisibility) {
    OrbRasterCache cache;
    EXPECT_FALSE(cache.image(orb(), 1000));  // hidden
    cache.setVisible(true);
    EXPECT_FALSE(cache.image(orb("s1", 0), 1000));
    auto one = cache.image(orb("s1", 1), 1000);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->width(), 1);
    for (int64_t pixels : {96, 97, 192}) {
        auto image = cache.image(orb("s1", pixels), 1000);
        ASSERT_TRUE(image) << pixels;
        EXPECT_EQ(image->width(), pixels);
        EXPECT_EQ(image->height(), pixels);
    }
    auto same = cache.image(orb(), 1000.01);
    EXPECT_EQ(cache.image(orb(), 1000.02), same);  // the same fifteenth of a second
    cache.setVisible(false);
    EXPECT_FALSE(cache.image(orb(), 1000.02));
}

TEST(OrbRasterCache, OneRendererPerIdentityAndWholeMapEmptying) {
    OrbRasterCache cache;
    cache.setVisible(true);
    auto a = orb("a");
    a.identityID = "same";
    auto b = orb("b");
    b.identityID = "same";
    b.activity = SessionActivity::tool;
    cache.image(a, 1);
    cache.image(b, 1);
    EXPECT_EQ(cache.rendererCount(), 1u);
    for (int i = 0; i < 47; ++i) cache.image(a, 2 + i);
    EXPECT_EQ(cache.imageCount(), 1u);
    cache.purge();
    EXPECT_EQ(cache.imageCount(), 0u);
    const auto before = cache.renders();
    cache.image(a, 1);
    EXPECT_EQ(cache.renders(), before + 1);
    EXPECT_EQ(cache.rendererCount(), 1u);
}

TEST(OrbRasterCache, OrbsCutFromPadKeysMatchTheOwnRender) {
    OrbRasterCache cache;
    cache.setVisible(true);
    const OrbImageState state = orb("pad", 96);
    const double time = 800000005.0;
    const PadImageRef own = cache.image(state, time);
    ASSERT_TRUE(own);

    // The pad's key image drawn by a renderer of the same look at the same time.
    const Appearance appearance = Appearance::fromSettings(Palette::standard(), 40, 1, {{state.agent, state.palette}},
                                                           true, false, true, KeypadTheme::frosted, {});
    auto renderer = KeypadRendererFactory::make(appearance);
    auto key = renderer->exportKey(state.snapshot(), time);
    ASSERT_TRUE(key);
    FrameLoopSessionKeyFrames frames;
    frames.plan = PadPlan(PadLayout({KeyContent::session(state.snapshot())}, PadMode::grid()), 0, 1);
    frames.images[0] = PadImage::fromRaster(*key);
    frames.clock = time;
    frames.appearance = appearance;
    frames.driving = true;
    cache.usePadFrames(frames);
    const auto renders = cache.renders();
    const PadImageRef cut = cache.image(state, time);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cache.renders(), renders);
    EXPECT_EQ(cache.padImageCount(), 1u);
    EXPECT_LT(meanDifference(cut, own), 2.0);

    // Another activity start, or another theme on the pad, renders on its own.
    auto moved = state;
    moved.since = Date{800000001};
    cache.image(moved, time);
    EXPECT_EQ(cache.renders(), renders + 1);
    frames.appearance.keypadTheme = KeypadTheme::neko;
    cache.usePadFrames(frames);
    cache.image(state, time + 1);
    EXPECT_EQ(cache.renders(), renders + 2);
}

}  // namespace
}  // namespace vazadar
