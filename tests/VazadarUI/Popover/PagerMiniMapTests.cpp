#include "Vazadar/VazadarUI/Popover/PagerMiniMap.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "Vazadar/VazadarUI/Popover/PagerThumbnail.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

PagerBarModel pages(int count, int64_t current, bool interactive = true) {
    PagerBarModel model;
    model.pages.resize(size_t(count));
    model.current = current;
    model.mapInteractive = interactive;
    return model;
}

TEST(PagerMiniMapTest, WindowAroundTheCurrentPage) {
    struct Case {
        int64_t capacity, pageCount, current;
        PagerMiniMap::Range range;
    };
    const Case cases[] = {
        {5, 12, 0, {0, 5}}, {5, 12, 11, {7, 12}}, {4, 10, 5, {4, 8}}, {0, 3, 1, {1, 2}}, {9, 3, 2, {0, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PagerMiniMap::visibleRange(c.capacity, c.pageCount, c.current), c.range)
            << c.capacity << " " << c.pageCount << " " << c.current;
    }
}

TEST(PagerMiniMapTest, PageValueCountsSessionsAndWaiting) {
    PagerBarModel::Page page;
    page.cells[0] = PagerBarModel::Cell{SessionActivity::thinking, AgentKind::codex};
    EXPECT_EQ(PagerMiniMap::pageValue(page), "1 sessions");
    page.cells[3] = PagerBarModel::Cell{SessionActivity::waitingPermission, AgentKind::codex};
    page.cells[7] = PagerBarModel::Cell{SessionActivity::idle, AgentKind::codex};
    EXPECT_EQ(PagerMiniMap::pageValue(page), "3 sessions, 1 waiting");
}

TEST(PagerMiniMapTest, ThumbnailsFadeAtTheEdgesAndJump) {
    testing::qtTestApplication();
    PagerMiniMap map;
    std::vector<int64_t> jumps;
    const auto jump = [&](int64_t page) { jumps.push_back(page); };
    PagerMiniMap::Value value{.model = pages(12, 0), .metrics = {.height = 48}, .capacity = 5, .looks = {}};
    ASSERT_TRUE(map.apply(value, jump));
    auto thumbnails = map.thumbnails();
    ASSERT_EQ(thumbnails.size(), 5u);
    std::vector<double> opacities;
    for (auto* t : thumbnails) opacities.push_back(t->look().opacity);
    EXPECT_EQ(opacities, (std::vector<double>{1, 1, 1, 1, 0.45}));
    EXPECT_EQ(thumbnails[0]->accessibleName(), "Page 1 of 12");
    EXPECT_TRUE(thumbnails[0]->look().current);
    QTest::mouseClick(thumbnails[0], Qt::LeftButton);
    QTest::mouseClick(thumbnails[3], Qt::LeftButton);
    EXPECT_EQ(jumps, (std::vector<int64_t>{3}));

    value.model = pages(12, 11);
    map.apply(value, jump);
    opacities.clear();
    for (auto* t : map.thumbnails()) opacities.push_back(t->look().opacity);
    EXPECT_EQ(opacities, (std::vector<double>{0.45, 1, 1, 1, 1}));
    EXPECT_EQ(map.thumbnails()[0]->accessibleName(), "Page 8 of 12");

    // A focus model's map takes no clicks.
    value.model = pages(3, 0, false);
    map.apply(value, jump);
    QTest::mouseClick(map.thumbnails()[1], Qt::LeftButton);
    EXPECT_EQ(jumps.size(), 1u);
}

TEST(PagerMiniMapTest, BreathCountsOnlyWhileAnOrbBreathes) {
    testing::qtTestApplication();
    PagerMiniMap map;
    PagerOrbLook breathing{.kind = PagerOrbLook::Kind::working, .core = 0xFFFFFF, .mid = 0x808080, .glow = 0x202020,
                           .breathes = true};
    PagerOrbLook resting = breathing;
    resting.breathes = false;
    PagerMiniMap::Value value{.model = pages(1, 0), .metrics = {.height = 48}, .capacity = 3, .looks = {}};
    value.looks = {{resting}};
    EXPECT_TRUE(map.apply(value, {}));
    value.breath = 0.8;
    EXPECT_FALSE(map.apply(value, {}));
    value.looks = {{breathing}};
    EXPECT_TRUE(map.apply(value, {}));
    value.breath = 0.9;
    EXPECT_TRUE(map.apply(value, {}));
    EXPECT_EQ(map.thumbnails()[0]->look().breath, 0.9);
    // The key cell shows the orb; the current page is outlined.
    const QImage image = map.thumbnails()[0]->grab().toImage();
    const QRectF key = PagerThumbnail::keyRect(0, 1);
    const QPoint centre = (key.center() + QPointF((67 - 55) / 2.0, 1)).toPoint();
    EXPECT_GT(qGray(image.pixel(centre)), 60);  // the key cell alone is #0B0B0A
}

TEST(PagerMiniMapTest, SlotsGrowInAndShrinkOutWhenTheWindowMoves) {
    testing::qtTestApplication();
    PagerMiniMap map;
    PagerMiniMap::Value value{.model = pages(12, 0), .metrics = {.height = 48}, .capacity = 3, .looks = {}};
    map.apply(value, {});
    // The first value appears at once.
    EXPECT_EQ(map.slotPages(), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(map.growthTween(0), nullptr);
    EXPECT_EQ(map.width(), 3 * 67);

    // Window 0 ..< 3 to 2 ..< 5: pages 0 and 1 leave, 3 and 4 enter, 2 stays.
    value.model = pages(12, 3);
    map.apply(value, {});
    EXPECT_EQ(map.slotPages(), (std::vector<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(map.thumbnails().size(), 3u);
    EXPECT_EQ(map.growthTween(2), nullptr);
    for (int64_t page : {0, 1, 3, 4}) ASSERT_NE(map.growthTween(page), nullptr) << page;
    EXPECT_EQ(map.width(), 3 * 67);
    EXPECT_EQ(map.slotThumbnail(3)->width(), 0);

    const auto move = PagerTween::moveCurve();
    const int halfway = 210;
    for (int64_t page : {0, 1, 3, 4}) map.growthTween(page)->animation()->setCurrentTime(halfway);
    const double grown = move(0.5) * 67;
    for (int64_t page : {3, 4}) {
        EXPECT_NEAR(map.slotThumbnail(page)->width(), grown, 1) << page;
        EXPECT_TRUE(map.slotThumbnail(page)->growth()->inserting);
        EXPECT_GT(map.slotThumbnail(page)->growth()->opacity(), 0.5);
    }
    for (int64_t page : {0, 1}) {
        EXPECT_NEAR(map.slotThumbnail(page)->width(), 67 - grown, 1) << page;
        EXPECT_FALSE(map.slotThumbnail(page)->growth()->inserting);
        EXPECT_TRUE(map.slotThumbnail(page)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // What an entering thumbnail draws fades with it: the centre key cell at partial strength.
    auto* entering = map.slotThumbnail(3);
    QImage drawn(entering->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    entering->render(&drawn, {}, {}, QWidget::DrawChildren);
    const double alpha = drawn.pixelColor(entering->width() / 2, 1 + 3 + 11 + 4).alphaF();
    EXPECT_NEAR(alpha, entering->growth()->opacity(), 0.02);
    EXPECT_LT(alpha, 0.99);
    // Slots sit side by side at their current widths; the steady one moves left as the old ones shrink.
    EXPECT_NEAR(map.slotThumbnail(2)->x(), 2 * (67 - grown), 2);
    EXPECT_NEAR(map.width(), 67 + 4 * 67 * 0.5, 3);

    for (int64_t page : {0, 1, 3, 4}) map.growthTween(page)->animation()->setCurrentTime(420);
    QCoreApplication::sendPostedEvents(&map, QEvent::MetaCall);
    EXPECT_EQ(map.slotPages(), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(map.width(), 3 * 67);
    EXPECT_EQ(map.slotThumbnail(4)->x(), 2 * 67);
    EXPECT_EQ(map.slotThumbnail(4)->width(), 67);

    // A page that turns back before it has gone grows again from where it was.
    value.model = pages(12, 6);
    map.apply(value, {});
    map.growthTween(2)->animation()->setCurrentTime(halfway);
    const double shrunk = map.slotThumbnail(2)->width();
    value.model = pages(12, 3);
    map.apply(value, {});
    EXPECT_FALSE(map.slotThumbnail(2)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NEAR(map.slotThumbnail(2)->width(), shrunk, 1);
    map.growthTween(2)->animation()->setCurrentTime(420);
    EXPECT_EQ(map.slotThumbnail(2)->width(), 67);
}

TEST(PagerMiniMapTest, EdgeFadesEaseWithTheWindow) {
    testing::qtTestApplication();
    for (bool reduceMotion : {false, true}) {
        PagerMiniMap map;
        PagerMiniMap::Value value{.model = pages(12, 0), .metrics = {.height = 48}, .capacity = 3, .looks = {}};
        value.reduceMotion = reduceMotion;
        map.apply(value, {});
        auto* third = map.slotThumbnail(2);
        EXPECT_EQ(third->edgeOpacity(), 0.45);
        // Window 0 ..< 3 to 1 ..< 4: page 2 is no longer at the edge.
        value.model = pages(12, 2);
        map.apply(value, {});
        EXPECT_EQ(third->look().opacity, 1);
        if (!reduceMotion) {
            EXPECT_EQ(third->edgeOpacity(), 0.45);
            third->edgeTween().animation()->setCurrentTime(210);
            EXPECT_NEAR(third->edgeOpacity(), 0.45 + 0.55 * PagerTween::moveCurve()(0.5), 1e-6);
            third->edgeTween().animation()->setCurrentTime(420);
        }
        EXPECT_EQ(third->edgeOpacity(), 1) << reduceMotion;
    }
}

TEST(PagerMiniMapTest, ReduceMotionMovesTheWindowAtOnce) {
    testing::qtTestApplication();
    PagerMiniMap map;
    PagerMiniMap::Value value{.model = pages(12, 0), .metrics = {.height = 48}, .capacity = 3, .looks = {}};
    value.reduceMotion = true;
    map.apply(value, {});
    value.model = pages(12, 5);
    map.apply(value, {});
    EXPECT_EQ(map.slotPages(), (std::vector<int64_t>{4, 5, 6}));
    EXPECT_EQ(map.growthTween(4), nullptr);
    EXPECT_EQ(map.width(), 3 * 67);
    EXPECT_EQ(map.thumbnails()[1]->outlineOpacity(), 1);
    EXPECT_FALSE(map.thumbnails()[1]->outlineTween().running());
}

TEST(PagerMiniMapTest, CurrentOutlineFadesBetweenThumbnails) {
    testing::qtTestApplication();
    PagerMiniMap map;
    PagerMiniMap::Value value{.model = pages(3, 0), .metrics = {.height = 48}, .capacity = 3, .looks = {}};
    map.apply(value, {});
    auto* first = map.thumbnails()[0];
    auto* second = map.thumbnails()[1];
    EXPECT_EQ(first->outlineOpacity(), 1);
    EXPECT_EQ(second->outlineOpacity(), 0);
    // Just outside the canvas's top edge, mid-width: only the outline is drawn there.
    const QPoint onOutline(67 / 2, 0);
    const auto outlineAlpha = [&](PagerThumbnail* t) {
        // Without the window background, so only what the thumbnail draws counts.
        QImage image(t->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        t->render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(onOutline).alphaF();
    };
    EXPECT_GT(outlineAlpha(first), 0.9);
    EXPECT_LT(outlineAlpha(second), 0.05);

    value.model = pages(3, 1);
    map.apply(value, {});
    EXPECT_EQ(map.growthTween(1), nullptr);  // same window: nothing enters or leaves
    EXPECT_EQ(first->outlineOpacity(), 1);
    EXPECT_EQ(second->outlineOpacity(), 0);
    first->outlineTween().animation()->setCurrentTime(150);
    second->outlineTween().animation()->setCurrentTime(150);
    const double faded = PagerTween::fadeCurve()(0.5);
    EXPECT_NEAR(second->outlineOpacity(), faded, 1e-6);
    EXPECT_NEAR(first->outlineOpacity(), 1 - faded, 1e-6);
    const double halfAlpha = outlineAlpha(second);
    EXPECT_GT(halfAlpha, 0.3);
    EXPECT_LT(halfAlpha, 0.9);
    first->outlineTween().animation()->setCurrentTime(300);
    second->outlineTween().animation()->setCurrentTime(300);
    EXPECT_LT(outlineAlpha(first), 0.05);
    EXPECT_GT(outlineAlpha(second), 0.9);
}

}  // namespace
}  // namespace vazadar
