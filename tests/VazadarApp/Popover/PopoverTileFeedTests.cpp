#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vazadar {
namespace {

PadImageRef image(uint8_t shade) {
    const std::vector<uint8_t> rgb(2 * 2 * 3, shade);
    return PadImage::fromRGB(rgb, 2, 2);
}

// Counts each slot's and the clock's announcements.
struct Watch {
    PopoverTileFeed& feed;
    std::map<int64_t, int> slotChanges;
    int clockChanges = 0;

    explicit Watch(PopoverTileFeed& feed) : feed(feed) {
        feed.clock().observe([this] { ++clockChanges; });
    }
    void watch(int64_t key) {
        feed.slot(key).observe([this, key] { ++slotChanges[key]; });
    }
};

TEST(PopoverTileFeedTest, DeliveriesWakeOnlyChangedSlots) {
    PopoverTileFeed feed;
    Watch watch(feed);
    PopoverTileImages first;
    for (int64_t key = 0; key < 9; ++key) first[key] = image(uint8_t(key));
    feed.update(first, 100);
    EXPECT_EQ(feed.slots().size(), 9u);
    for (int64_t key = 0; key < 9; ++key) EXPECT_EQ(feed.slot(key).image(), first[key]);
    EXPECT_EQ(feed.clock().time(), 100);
    EXPECT_EQ(watch.clockChanges, 1);

    for (int64_t key = 0; key < 9; ++key) watch.watch(key);
    feed.update(first, 101);
    EXPECT_TRUE(watch.slotChanges.empty()) << "the same image objects announce nothing";
    EXPECT_EQ(feed.clock().time(), 101);
    EXPECT_EQ(watch.clockChanges, 2);

    auto second = first;
    second[3] = image(3);  // equal pixels, a new object
    feed.update(second, 102);
    EXPECT_EQ(watch.slotChanges, (std::map<int64_t, int>{{3, 1}}));
    EXPECT_EQ(feed.slot(3).image(), second[3]);

    auto withoutFive = second;
    withoutFive.erase(5);
    const auto* slotFive = &feed.slot(5);
    feed.update(withoutFive, 103);
    EXPECT_EQ(feed.slot(5).image(), nullptr);
    EXPECT_EQ(&feed.slot(5), slotFive) << "a left-out key keeps its slot";
    EXPECT_EQ(watch.slotChanges[5], 1);

    feed.update({}, 0);
    for (const auto& [key, slot] : feed.slots()) EXPECT_EQ(slot->image(), nullptr) << key;
    EXPECT_EQ(feed.clock().time(), 0);
}

TEST(PopoverTileFeedTest, AskedForSlotIsFilledByALaterDelivery) {
    PopoverTileFeed feed;
    auto& slot = feed.slot(12);
    EXPECT_EQ(slot.image(), nullptr);
    int changes = 0;
    slot.observe([&] { ++changes; });
    feed.update({}, 5);
    EXPECT_EQ(changes, 0) << "absent stays absent quietly";
    const auto tile = image(9);
    feed.update({{12, tile}, {-1, image(1)}}, 6);
    EXPECT_EQ(&feed.slot(12), &slot);
    EXPECT_EQ(slot.image(), tile);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(feed.slots().size(), 2u);
}

}  // namespace
}  // namespace vazadar
