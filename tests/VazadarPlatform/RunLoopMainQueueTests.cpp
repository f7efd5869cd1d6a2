#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

TEST(RunLoopMainQueueTest, WorkFromOtherThreadsRunsOnTheLoopThreadInOrder) {
    RunLoopMainQueue queue;
    std::vector<int> ran;
    bool allOnLoop = true;
    std::thread poster([&] {
        EXPECT_FALSE(queue.isCurrent());
        for (int i = 0; i < 100; ++i) {
            queue.post([&, i] {
                allOnLoop = allOnLoop && queue.isCurrent();
                ran.push_back(i);
            });
        }
    });
    poster.join();
    ASSERT_TRUE(queue.runUntil([&] { return ran.size() == 100; }, testing::defaultWaitLimit));
    EXPECT_TRUE(allOnLoop);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
}

TEST(RunLoopMainQueueTest, PostNeverRunsInsideTheCaller) {
    RunLoopMainQueue queue;
    bool ran = false;
    queue.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    queue.runPending();
    EXPECT_TRUE(ran);
}

TEST(RunLoopMainQueueTest, TimersRunByDeadlineAndInvalidatedOnesNever) {
    RunLoopMainQueue queue;
    std::vector<int> ran;
    queue.postAfter(0.03, [&] { ran.push_back(3); });
    queue.postAfter(0.01, [&] { ran.push_back(1); });
    auto dropped = queue.schedule(0.02, [&] { ran.push_back(2); });
    dropped.invalidate();
    queue.postAfter(0.04, [&] { queue.stop(); });
    queue.run();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(RunLoopMainQueueTest, WatchCallsWhileReadableAndStopsWhenGone) {
    RunLoopMainQueue queue;
    WakeEvent event;
    int calls = 0;
    auto watch = queue.watchReadable(event.fd(), [&] {
        ++calls;
        event.drain();
    });
    event.signal();
    ASSERT_TRUE(queue.runUntil([&] { return calls == 1; }, testing::defaultWaitLimit));
    watch.reset();
    event.signal();
    bool marker = false;
    queue.post([&] { marker = true; });
    ASSERT_TRUE(queue.runUntil([&] { return marker; }, testing::defaultWaitLimit));
    queue.runPending();
    EXPECT_EQ(calls, 1);
}

TEST(RunLoopMainQueueTest, RunUntilGivesUpAtItsLimit) {
    RunLoopMainQueue queue;
    EXPECT_FALSE(queue.runUntil([] { return false; }, 0.01));
}

}  // namespace
}  // namespace vazadar
