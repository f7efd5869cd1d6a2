#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusWorker.hpp"
#include "tests/VazadarApp/SessionFocus/SecondsClock.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

// Holds a job on the worker's queue until released.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    void enterAndWait() {
        std::unique_lock guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return open; });
    }
    void waitEntered() {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return entered; });
    }
    void release() {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
};

TEST(ZCodeFocusWorker, UsesTheApplicationsQueueLabel) {
    EXPECT_EQ(ZCodeFocusWorker::queueLabel(), "com.vazadar.app.zcode-focus");
}

TEST(ZCodeFocusWorker, ANewJobCancelsTheRunningOneAndAReplacedQueuedJobNeverRuns) {
    testing::SecondsClock clock;
    ZCodeFocusWorker worker(clock.reader());
    Gate gate;
    std::atomic<bool> firstSawCancel{false};
    std::atomic<int> secondRuns{0};
    std::atomic<int> thirdRuns{0};
    auto first = worker.start(5.0, [&](ZCodeFocusBudget& budget) {
        gate.enterAndWait();
        firstSawCancel = !budget.isAlive();
    });
    gate.waitEntered();
    auto second = worker.start(5.0, [&](ZCodeFocusBudget&) { ++secondRuns; });
    EXPECT_TRUE(first->isCancelled());
    auto third = worker.start(5.0, [&](ZCodeFocusBudget&) { ++thirdRuns; });
    EXPECT_TRUE(second->isCancelled());
    gate.release();
    worker.queue().sync([] {});
    EXPECT_TRUE(firstSawCancel);
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(thirdRuns, 1);
}

TEST(ZCodeFocusWorker, CancelAndExpiryStopAJobBeforeItStarts) {
    testing::SecondsClock clock;
    ZCodeFocusWorker worker(clock.reader());
    Gate gate;
    worker.queue().async([&] { gate.enterAndWait(); });
    gate.waitEntered();
    std::atomic<int> runs{0};
    auto cancelled = worker.start(5.0, [&](ZCodeFocusBudget&) { ++runs; });
    worker.cancel();
    EXPECT_TRUE(cancelled->isCancelled());
    gate.release();
    worker.queue().sync([] {});
    EXPECT_EQ(runs, 0);

    Gate second;
    worker.queue().async([&] { second.enterAndWait(); });
    second.waitEntered();
    worker.start(0.5, [&](ZCodeFocusBudget&) { ++runs; });
    clock.advance(0.6);
    second.release();
    worker.queue().sync([] {});
    EXPECT_EQ(runs, 0);
}

TEST(ZCodeFocusWorker, DroppingTheWorkerCancelsItsJob) {
    testing::SecondsClock clock;
    std::shared_ptr<ZCodeFocusBudget> budget;
    {
        ZCodeFocusWorker worker(clock.reader());
        budget = worker.start(5.0, [](ZCodeFocusBudget&) {});
    }
    EXPECT_TRUE(budget->isCancelled());
}

}  // namespace
}  // namespace vazadar
