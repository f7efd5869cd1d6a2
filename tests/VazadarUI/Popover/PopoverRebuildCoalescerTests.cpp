#include "Vazadar/VazadarUI/Popover/PopoverRebuildCoalescer.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(PopoverRebuildCoalescerTest, OneRebuildPerEventLoopTurn) {
    testing::qtTestApplication();
    int rebuilds = 0;
    PopoverRebuildCoalescer coalescer([&] { ++rebuilds; });
    coalescer.changed();
    coalescer.changed();
    coalescer.changed();
    EXPECT_EQ(rebuilds, 0) << "nothing rebuilds inside the turn of the changes";
    EXPECT_TRUE(coalescer.pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(coalescer.pending());
    coalescer.changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 2);

    // A change made by the rebuild itself queues the next turn's rebuild.
    int nested = 0;
    PopoverRebuildCoalescer* self = nullptr;
    PopoverRebuildCoalescer again([&] {
        if (++nested == 1) self->changed();
    });
    self = &again;
    again.changed();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nested, 2);
}

TEST(PopoverRebuildCoalescerTest, AQueuedRebuildDiesWithItsOwner) {
    testing::qtTestApplication();
    int rebuilds = 0;
    {
        PopoverRebuildCoalescer coalescer([&] { ++rebuilds; });
        coalescer.changed();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 0);
}

}  // namespace
}  // namespace vazadar
