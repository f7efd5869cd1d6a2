// The text layer cache: hits, timer row redraws, eviction and what invalidates layers.
#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "VazadarRender/Tiles/TileLRU.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

using Look = DetailTileRenderer::Look;

TEST(TileLRUTest, EvictsTheEntryUsedLongestAgo) {
    TileLRU<int, int> cache(40);
    for (int i = 0; i < 40; ++i) cache.set(i, i);
    EXPECT_EQ(cache.tick(), 40u);
    ASSERT_NE(cache.get(0), nullptr);
    EXPECT_EQ(cache.tick(), 41u);
    EXPECT_EQ(cache.get(99), nullptr);
    EXPECT_EQ(cache.tick(), 41u);
    cache.set(40, 40);
    EXPECT_EQ(cache.size(), 40u);
    EXPECT_TRUE(cache.contains(0));
    EXPECT_FALSE(cache.contains(1));
    // Replacing an existing key evicts nothing.
    cache.set(2, 7);
    EXPECT_EQ(cache.size(), 40u);
    EXPECT_EQ(*cache.get(2), 7);
    cache.removeAllItems();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.tick(), 44u);
}

TEST(TileTextCacheTest, SecondRequestIsAHit) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    auto first = renderer.textLayer(text, 342, 254, Look::phone);
    ASSERT_TRUE(first);
    EXPECT_EQ(renderer.textLayouts(), 1);
    auto second = renderer.textLayer(text, 342, 254, Look::phone);
    ASSERT_TRUE(second);
    EXPECT_EQ(renderer.textLayouts(), 1);
    EXPECT_EQ(second->image.get(), first->image.get());
    EXPECT_FALSE(second->band);
    EXPECT_FALSE(second->previousTimer);
}

TEST(TileTextCacheTest, TimerTickRedrawsOnlyTheStatusRow) {
    struct Row {
        int w, h;
        Look look;
    } rows[] = {{342, 254, Look::phone}, {118, 118, Look::keypad}, {236, 236, Look::keypad}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        DetailTileRenderer renderer;
        auto text = test::sessionText();
        auto later = text;
        later.timer = "1:06";
        EXPECT_EQ(renderer.textKey(text, r.w, r.h, r.look), renderer.textKey(later, r.w, r.h, r.look));
        ASSERT_TRUE(renderer.textLayer(text, r.w, r.h, r.look));
        auto update = renderer.textLayer(later, r.w, r.h, r.look);
        ASSERT_TRUE(update);
        EXPECT_EQ(renderer.timerRowRedraws(), 1);
        EXPECT_EQ(update->previousTimer, std::optional<std::string>("1:05"));
        ASSERT_TRUE(update->band);
        EXPECT_EQ(update->band->x, 0);
        EXPECT_EQ(update->band->width, r.w);
        EXPECT_LT(update->band->height, r.h / 2.0);

        // The band holds the row and nothing above the title's bottom.
        auto bands = renderer.lineBands(later, r.w, r.h, r.look);
        ASSERT_GE(bands.size(), 2u);
        const RectF& title = bands.front();
        const RectF& row = bands[bands.size() - 1 - later.lines.size() > 2 ? 2 : 1];
        EXPECT_LE(update->band->minY(), row.midY());
        EXPECT_GE(update->band->maxY(), row.midY());
        EXPECT_GT(update->band->minY(), title.minY());

        // The redrawn layer matches a layer drawn from scratch.
        DetailTileRenderer fresh;
        auto full = fresh.textLayer(later, r.w, r.h, r.look);
        ASSERT_TRUE(full);
        int worst = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                worst = std::max(worst, test::channelDistance(test::rgbAt(update->image, x, y),
                                                              test::rgbAt(full->image, x, y)));
                worst = std::max(worst, std::abs(test::alphaAt(update->image, x, y) -
                                                 test::alphaAt(full->image, x, y)));
            }
        EXPECT_LE(worst, 2);
    }
}

TEST(TileTextCacheTest, WideTileTimerIsPartOfTheKey) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    auto later = text;
    later.timer = "1:06";
    EXPECT_NE(renderer.textKey(text, 600, 150, Look::phone), renderer.textKey(later, 600, 150, Look::phone));
    renderer.textLayer(text, 600, 150, Look::phone);
    auto update = renderer.textLayer(later, 600, 150, Look::phone);
    ASSERT_TRUE(update);
    EXPECT_EQ(renderer.textLayouts(), 2);
    EXPECT_EQ(renderer.timerRowRedraws(), 0);
    EXPECT_FALSE(update->band);
    EXPECT_EQ(renderer.textCount(), 2u);
    // A focus header never takes the wide layout: one key for every timer.
    text.focusHeader = later.focusHeader = true;
    EXPECT_EQ(renderer.textKey(text, 600, 150, Look::phone), renderer.textKey(later, 600, 150, Look::phone));
}

TEST(TileTextCacheTest, LongerTimerFallsBackToTheStateAloneThenToAFullRender) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.state = "Edit";
    text.tool = "Sh";
    text.timer = "5";
    ASSERT_TRUE(renderer.textLayer(text, 118, 118, Look::keypad));
    // Still beside the state alone: a row redraw.
    auto longer = text;
    longer.timer = "12:34";
    auto update = renderer.textLayer(longer, 118, 118, Look::keypad);
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->band);
    EXPECT_EQ(renderer.timerRowRedraws(), 1);
    auto style = renderer.textStyle(longer, 118, 118, Look::keypad);
    auto laid = renderer.layout(longer, style, 118, 118);
    EXPECT_EQ(laid.ops[laid.rowBegin].line->text(), "Edit");
    EXPECT_FALSE(laid.moved);
    // Not even beside the state: the timer moves, the layer is drawn in full.
    auto longest = text;
    longest.timer = "123:45:67";
    auto moved = renderer.textLayer(longest, 118, 118, Look::keypad);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->band);
    EXPECT_EQ(renderer.timerRowRedraws(), 1);
    EXPECT_EQ(renderer.textLayouts(), 3);
}

TEST(TileTextCacheTest, FortyFirstLayerEvictsTheLeastRecentlyUsed) {
    DetailTileRenderer renderer;
    auto textNumber = [](int i) {
        auto t = test::sessionText();
        t.title = "Session " + std::to_string(i);
        return t;
    };
    for (int i = 0; i < 40; ++i) renderer.textLayer(textNumber(i), 120, 90, Look::phone);
    EXPECT_EQ(renderer.textCount(), 40u);
    renderer.textLayer(textNumber(0), 120, 90, Look::phone);
    renderer.textLayer(textNumber(40), 120, 90, Look::phone);
    EXPECT_EQ(renderer.textCount(), 40u);
    EXPECT_TRUE(renderer.hasTextEntry(renderer.textKey(textNumber(0), 120, 90, Look::phone)));
    EXPECT_FALSE(renderer.hasTextEntry(renderer.textKey(textNumber(1), 120, 90, Look::phone)));
}

TEST(TileTextCacheTest, TypefaceAppearanceAndFontGenerationInvalidate) {
    int64_t generation = 0;
    DetailTileRenderer renderer(std::nullopt, [&] { return generation; });
    auto text = test::sessionText();
    auto warm = [&] {
        renderer.textLayer(text, 342, 254, Look::phone);
        return renderer.textLayouts();
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool invalidates;
    } steps[] = {
        {"same typeface", [&] { renderer.setTypeface(std::nullopt); }, false},
        {"another typeface", [&] { renderer.setTypeface(TypefacePreset::inter); }, true},
        {"the same preset again", [&] { renderer.setTypeface(TypefacePreset::inter); }, false},
        {"equal appearance", [&] { renderer.setAppearance(renderer.appearance()); }, false},
        {"brightness",
         [&] {
             Appearance a = renderer.appearance();
             a.brightness = 0.5;
             renderer.setAppearance(a);
         },
         true},
        {"font generation", [&] { ++generation; }, true},
    };
    int64_t before = warm();
    for (const auto& step : steps) {
        step.change();
        int64_t after = warm();
        EXPECT_EQ(after > before, step.invalidates) << step.what;
        before = after;
    }
    EXPECT_EQ(renderer.textStyle(text, 342, 254, Look::phone).name->loadedFamily(), "Inter");
}

TEST(TileTextCacheTest, SteadyRectsNeedARenderedLayer) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    EXPECT_FALSE(renderer.steadyClipRects(text, 342, 254, Look::phone));
    renderer.textLayer(text, 342, 254, Look::phone);
    auto rects = renderer.steadyClipRects(text, 342, 254, Look::phone);
    ASSERT_TRUE(rects);
    ASSERT_EQ(rects->size(), 2u);  // the title band and the mark
    EXPECT_EQ((*rects)[0].y, 0);
    EXPECT_EQ((*rects)[0].width, 342);
    EXPECT_GT((*rects)[1].y, (*rects)[0].maxY());
    // Wide layouts keep no title fixed.
    renderer.textLayer(text, 600, 150, Look::phone);
    EXPECT_FALSE(renderer.steadyClipRects(text, 600, 150, Look::phone));
    EXPECT_TRUE(renderer.lineBands(DetailTileText(DetailTileText::Kind::empty), 342, 254, Look::phone).empty());
}

TEST(TileTextCacheTest, OversizedRequestsDrawNothing) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    EXPECT_FALSE(renderer.textLayer(text, 0, 10, Look::phone));
    EXPECT_FALSE(renderer.textLayer(text, 100000, 10, Look::phone));
    EXPECT_EQ(renderer.textCount(), 0u);
}

}  // namespace
}  // namespace vazadar
