// The real controller feeds the popover's tile squares from the frame loop's detail tile worker
// while the popover shows, and empties the feed when it hides.
#include <gtest/gtest.h>

#include "tests/VazadarApp/Controller/ControllerRig.hpp"

namespace vazadar {
namespace {

using testing::ControllerRig;

bool everyKeyShown(AppController& controller) {
    for (int64_t key = 0; key < 9; ++key) {
        const auto found = controller.popoverTileFeed().slots().find(key);
        if (found == controller.popoverTileFeed().slots().end() || !found->second->image()) return false;
    }
    return true;
}

TEST(PopoverTileDelivery, TheFeedShowsTheLayoutsTilesWhileThePopoverIsVisible) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    // Hidden: nothing is delivered.
    rig.main->runPending();
    EXPECT_TRUE(controller.popoverTileFeed().slots().empty());
    EXPECT_FALSE(controller.popoverDetailTiles());

    controller.setPopoverVisible(true);
    ASSERT_TRUE(rig.runUntil([&] { return everyKeyShown(controller); }));
    const auto layout = controller.popoverLayout();
    EXPECT_GT(controller.popoverTileFeed().clock().time(), 0);
    ASSERT_TRUE(controller.popoverDetailTiles());
    EXPECT_EQ(controller.popoverDetailTiles()->layout, layout);
    EXPECT_EQ(controller.popoverDetailTiles()->images.size(), 9u);
    for (const auto& [key, slot] : controller.popoverTileFeed().slots()) {
        const auto [width, height] = tilePixelSize(layout.formFactor, key, layout.backingScale);
        EXPECT_EQ(slot->image()->width(), width) << "key " << key;
        EXPECT_EQ(slot->image()->height(), height) << "key " << key;
    }

    // Hiding empties every slot and the clock; deliveries already on their way are dropped.
    controller.setPopoverVisible(false);
    rig.main->runPending();
    for (const auto& [key, slot] : controller.popoverTileFeed().slots()) EXPECT_FALSE(slot->image()) << "key " << key;
    EXPECT_EQ(controller.popoverTileFeed().clock().time(), 0);
    EXPECT_FALSE(controller.popoverDetailTiles());
}

}  // namespace
}  // namespace vazadar
