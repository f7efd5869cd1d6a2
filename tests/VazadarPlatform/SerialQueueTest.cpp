#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;

TEST(SerialQueue, RunsInOrderOnItsOwnThreadAndSyncReturnsValues) {
    SerialQueue q("test.queue");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) q.async([&order, i] { order.push_back(i); });
    auto size = q.sync([&] { return order.size(); });
    EXPECT_EQ(size, 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(q.isCurrent());
    EXPECT_TRUE(q.sync([&] { return q.isCurrent() && SerialQueue::current() == &q; }));
    // A sync onto the queue you are on runs inline instead of deadlocking.
    EXPECT_EQ(q.sync([&] { return q.sync([] { return 7; }); }), 7);
}

// Work enqueued from inside a job precedes work another thread enqueues after that job
// enqueued it, also while the job is still running.
TEST(SerialQueue, WorkEnqueuedFromAJobKeepsItsPlace) {
    SerialQueue q("test.queue");
    std::vector<std::string> order;
    std::promise<void> posted;
    std::promise<void> bothPosted;
    q.async([&] {
        q.async([&] { order.push_back("from the job"); });
        std::thread other([&] {
            q.async([&] { order.push_back("from another thread"); });
            posted.set_value();
        });
        posted.get_future().wait();
        other.join();
        bothPosted.set_value();
    });
    // The barrier goes in behind both posts, not ahead of them.
    bothPosted.get_future().wait();
    q.sync([] {});
    EXPECT_EQ(order, (std::vector<std::string>{"from the job", "from another thread"}));
}

TEST(SerialQueue, TimersFireAndCancel) {
    SerialQueue q("test.timers");
    std::promise<void> fired;
    q.asyncAfter(0.01, [&] { fired.set_value(); });
    EXPECT_EQ(fired.get_future().wait_for(vazadar::testing::defaultWaitDuration), std::future_status::ready);

    std::atomic<int> cancelledRuns{0};
    auto t = q.asyncAfter(0.05, [&] { ++cancelledRuns; });
    t->cancel();

    std::atomic<int> ticks{0};
    std::promise<void> three;
    std::shared_ptr<QueueTimer> rep;
    rep = q.repeating(0.005, [&] {
        if (++ticks == 3) three.set_value();
    });
    EXPECT_EQ(three.get_future().wait_for(vazadar::testing::defaultWaitDuration), std::future_status::ready);
    rep->cancel();
    const int after = q.sync([&] { return ticks.load(); });
    // Timers fire in deadline order: had either cancelled timer stayed live, it would have run
    // before this later one.
    std::promise<void> marker;
    q.asyncAfter(0.06, [&] { marker.set_value(); });
    EXPECT_EQ(marker.get_future().wait_for(vazadar::testing::defaultWaitDuration), std::future_status::ready);
    EXPECT_EQ(q.sync([&] { return ticks.load(); }), after);
    EXPECT_EQ(cancelledRuns.load(), 0);
}

TEST(SerialQueue, SyncWaitingWhenTheQueueStopsRunsInline) {
    auto q = std::make_unique<SerialQueue>("test.stop");
    std::promise<void> entered;
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    q->async([&] {
        entered.set_value();
        releaseFuture.wait();
    });
    entered.get_future().wait();
    auto waiter = std::async(std::launch::async, [&] { return q->sync([] { return 42; }); });
    std::thread stopper([&] { q->stop(); });
    // The queue's thread is still in the first job, so only running inline can answer.
    EXPECT_EQ(waiter.wait_for(vazadar::testing::defaultWaitDuration), std::future_status::ready);
    EXPECT_TRUE(q->isStopped());
    release.set_value();
    stopper.join();
    EXPECT_EQ(waiter.get(), 42);
    EXPECT_TRUE(q->isStopped());
    q->async([] { FAIL() << "work after stop must not run"; });
}

TEST(SerialQueue, QueueMayBeDestroyedFromItsOwnWork) {
    auto* q = new SerialQueue("test.self");
    std::promise<void> done;
    q->async([&] {
        delete q;
        done.set_value();
    });
    EXPECT_EQ(done.get_future().wait_for(vazadar::testing::defaultWaitDuration), std::future_status::ready);
}

// Posters racing a queue that stops from its own work: every work is either run once or
// dropped unrun (refused at once, or destroyed with the queue), never both, never lost.
TEST(SerialQueue, PostingToAStoppingQueueRunsOrDropsEachWork) {
    struct Tally {
        std::atomic<int> ran{0};
        std::atomic<int> refused{0};
        std::atomic<int> destroyedUnrun{0};
    };
    auto tally = std::make_shared<Tally>();
    struct Probe {
        explicit Probe(std::shared_ptr<Tally> t) : tally(std::move(t)) {}
        Probe(const Probe&) = delete;
        std::shared_ptr<Tally> tally;
        bool ran = false;
        ~Probe() {
            if (!ran) ++tally->destroyedUnrun;
        }
    };
    constexpr int posters = 4;
    constexpr int perPoster = 2000;
    {
        SerialQueue q("test.stopping");
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int p = 0; p < posters; ++p) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < perPoster; ++i) {
                    // Counted when the last copy of the work goes.
                    auto probe = std::make_shared<Probe>(tally);
                    bool accepted = q.async([probe] {
                        probe->ran = true;
                        ++probe->tally->ran;
                    });
                    if (!accepted) ++tally->refused;
                }
            });
        }
        go.store(true);
        q.async([&] { q.stop(); });
        for (auto& t : threads) t.join();
    }
    // Stopped from its own thread, the queue's thread goes on alone and drops the work left
    // when it ends, which may be after the queue value is gone.
    EXPECT_TRUE(vazadar::testing::waitFor(
        [&] { return tally->ran.load() + tally->destroyedUnrun.load() == posters * perPoster; }));
    EXPECT_EQ(tally->ran.load() + tally->destroyedUnrun.load(), posters * perPoster);
    EXPECT_LE(tally->refused.load(), tally->destroyedUnrun.load());
}
