// The mirror preview on the real key renderer.
#include "Vazadar/VazadarApp/DetailTiles/KeypadMirrorPreviewRenderer.hpp"

#include <gtest/gtest.h>

#include <future>

#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

PadPlan plan(int sessions) {
    std::vector<SessionSnapshot> all;
    for (int i = 0; i < sessions; ++i) all.push_back(testing::session("s" + std::to_string(i), i));
    return PadLayoutPlanner::plan(all, 0, PadMode::grid());
}

struct Rig {
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    KeypadMirrorPreviewRenderer preview{
        main, [] { return std::unique_ptr<KeypadRendering>(KeypadRendererFactory::make(Appearance::standard())); },
        2, "test"};
    std::vector<std::pair<PadPlan, PadImageRef>> delivered;

    explicit Rig(bool handler = true) {
        if (handler)
            preview.setDelivery([this](const PadPlan& p, const PadImageRef& image) { delivered.emplace_back(p, image); });
    }
    void settle() {
        preview.queue().sync([] {});
        main->runPending();
    }
    // Holds the render queue until the returned promise is set.
    std::promise<void> hold() {
        std::promise<void> gate;
        preview.queue().async([f = gate.get_future().share()] { f.wait(); });
        return gate;
    }
};

TEST(KeypadMirrorPreviewRenderer, DeliversTheWholePadPicture) {
    Rig rig;
    rig.preview.setVisible(true);
    rig.preview.request(plan(3), Appearance::standard(), std::nullopt, 100);
    rig.settle();
    ASSERT_EQ(rig.delivered.size(), 1u);
    EXPECT_EQ(rig.delivered[0].second->width(), 868);
    EXPECT_EQ(rig.delivered[0].second->height(), 868);
}

TEST(KeypadMirrorPreviewRenderer, IgnoresRequestsWhileHiddenOrWithoutAHandler) {
    Rig hidden;
    hidden.preview.request(plan(1), Appearance::standard(), std::nullopt, 1);
    Rig noHandler(false);
    noHandler.preview.setVisible(true);
    noHandler.preview.request(plan(1), Appearance::standard(), std::nullopt, 1);
    EXPECT_EQ(hidden.preview.renders(), 0);
    EXPECT_EQ(noHandler.preview.renders(), 0);
}

TEST(KeypadMirrorPreviewRenderer, NewestRequestWinsAndStalePlansAreNotShown) {
    Rig rig;
    rig.preview.setVisible(true);
    auto gate = rig.hold();
    rig.preview.request(plan(1), Appearance::standard(), std::nullopt, 1);
    rig.preview.request(plan(2), Appearance::standard(), std::nullopt, 2);
    rig.preview.request(plan(3), Appearance::standard(), std::nullopt, 3);
    gate.set_value();
    rig.settle();
    EXPECT_EQ(rig.preview.renders(), 1);
    ASSERT_EQ(rig.delivered.size(), 1u);
    EXPECT_EQ(rig.delivered[0].first, plan(3));

    // A render of plan 4 that finishes after plan 5 was asked for is dropped.
    rig.preview.request(plan(4), Appearance::standard(), std::nullopt, 4);
    rig.preview.queue().sync([] {});
    rig.preview.request(plan(5), Appearance::standard(), std::nullopt, 5);
    rig.settle();
    ASSERT_EQ(rig.delivered.size(), 2u);
    EXPECT_EQ(rig.delivered[1].first, plan(5));
}

TEST(KeypadMirrorPreviewRenderer, TimeGoingBackIsNotShownUntilShownAgain) {
    Rig rig;
    rig.preview.setVisible(true);
    rig.preview.request(plan(2), Appearance::standard(), std::nullopt, 10);
    rig.settle();
    rig.preview.request(plan(2), Appearance::standard(), std::nullopt, 9);
    rig.settle();
    EXPECT_EQ(rig.delivered.size(), 1u);
    rig.preview.setVisible(false);
    rig.preview.setVisible(true);
    rig.preview.request(plan(2), Appearance::standard(), std::nullopt, 9);
    rig.settle();
    EXPECT_EQ(rig.delivered.size(), 2u);
}

TEST(KeypadMirrorPreviewRenderer, HidingDropsRendersInFlightAndTheRenderer) {
    Rig rig;
    rig.preview.setVisible(true);
    rig.preview.request(plan(2), Appearance::standard(), std::nullopt, 1);
    rig.preview.queue().sync([] {});
    EXPECT_TRUE(rig.preview.hasRenderer());
    rig.preview.setVisible(false);
    rig.settle();
    EXPECT_TRUE(rig.delivered.empty());
    EXPECT_FALSE(rig.preview.hasRenderer());

    // A new typeface drops the undelivered picture.
    rig.preview.setVisible(true);
    rig.preview.request(plan(2), Appearance::standard(), std::nullopt, 2);
    rig.preview.queue().sync([] {});
    rig.preview.setTypeface(TypefacePreset::inter);
    rig.main->runPending();
    EXPECT_TRUE(rig.delivered.empty());
}

}  // namespace
}  // namespace vazadar
