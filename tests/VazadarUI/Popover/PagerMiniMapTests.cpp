#include "Vazadar/VazadarUI/Popover/PagerMiniMap.hpp"

#include <gtest/gtest.h>

#include <QTest>

#include "Vazadar/VazadarUI/Popover/PagerThumbnail.hpp"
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

}  // namespace
}  // namespace vazadar
