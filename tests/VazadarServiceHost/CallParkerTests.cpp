#include "VazadarServiceHost/Server/CallParker.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/VazadarServiceHost/ManualParkerTimers.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

// Records the keys fired on a delivery queue of its own.
struct Deliveries {
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("test.parker.delivery");
    std::mutex mutex;
    std::vector<std::string> fired;

    CallParker::OnFire recorder(std::string tag) {
        return [this, tag](const std::string& key) {
            std::lock_guard lock(mutex);
            fired.push_back(tag + ":" + key);
        };
    }
    // Everything delivered so far, after the delivery queue ran what was posted to it.
    std::vector<std::string> seen() {
        queue->sync([] {});
        std::lock_guard lock(mutex);
        return fired;
    }
};

class CallParkerTest : public ::testing::Test {
protected:
    testing::ManualParkerTimers timers;
    std::shared_ptr<CallParker> parker = CallParker::create(timers.starter(), "test.parker");
    Deliveries deliveries;

    void park(const std::string& key, int64_t deadline, const std::string& tag) {
        parker->park(key, deadline, deliveries.queue, deliveries.recorder(tag));
    }
    // Parking is asynchronous: a read of the table waits for it.
    void settle() { (void)parker->parkedCount(); }
    void fireAll() {
        settle();
        timers.fireUpTo(CallParker::maxDeadlineMs);
    }
};

TEST_F(CallParkerTest, AWokenCallFiresOnceAndItsDeadlineNoMore) {
    park("A", 1000, "first");
    EXPECT_TRUE(parker->wake("A"));
    EXPECT_EQ(deliveries.seen(), std::vector<std::string>{"first:A"});
    fireAll();
    EXPECT_FALSE(parker->wake("A"));
    EXPECT_EQ(deliveries.seen(), std::vector<std::string>{"first:A"});
    EXPECT_EQ(parker->parkedCount(), 0u);
}

TEST_F(CallParkerTest, ANewerCallUnderTheSameKeyReleasesTheOlderAtOnce) {
    park("A", 1000, "old");
    park("A", 2000, "new");
    settle();
    EXPECT_EQ(deliveries.seen(), std::vector<std::string>{"old:A"});
    EXPECT_EQ(parker->parkedCount(), 1u);
    // The older call's timer, even running late, does not fire the newer call.
    timers.fireRegardless(0);
    EXPECT_EQ(deliveries.seen(), std::vector<std::string>{"old:A"});
    timers.fireUpTo(2000);
    EXPECT_EQ(deliveries.seen(), (std::vector<std::string>{"old:A", "new:A"}));
}

TEST_F(CallParkerTest, DeadlinesAreClampedAndFireTheirCall) {
    park("now", -5, "t");
    park("zero", 0, "t");
    park("long", 60000, "t");
    park("mid", 1000, "t");
    settle();
    EXPECT_EQ(timers.lengths(), (std::vector<int64_t>{0, 0, CallParker::maxDeadlineMs, 1000}));
    timers.fireUpTo(0);
    EXPECT_EQ(deliveries.seen(), (std::vector<std::string>{"t:now", "t:zero"}));
    timers.fireUpTo(CallParker::maxDeadlineMs);
    EXPECT_EQ(deliveries.seen(), (std::vector<std::string>{"t:now", "t:zero", "t:long", "t:mid"}));
    EXPECT_EQ(parker->parkedCount(), 0u);
}

TEST_F(CallParkerTest, WakingAnUnknownKeyAndCancellingAllFireNothing) {
    EXPECT_FALSE(parker->wake("never"));
    park("A", 1000, "t");
    park("B", 1000, "t");
    settle();
    parker->cancelAll();
    EXPECT_EQ(parker->parkedCount(), 0u);
    EXPECT_FALSE(parker->wake("A"));
    fireAll();
    EXPECT_TRUE(deliveries.seen().empty());
}

TEST(CallParkerTimers, TheDefaultTimersFireOnTheirOwn) {
    auto parker = CallParker::create({}, "test.parker.real");
    Deliveries deliveries;
    parker->park("soon", 0, deliveries.queue, deliveries.recorder("t"));
    EXPECT_TRUE(testing::waitFor([&] { return deliveries.seen().size() == 1; }));
    EXPECT_EQ(parker->parkedCount(), 0u);
}

}  // namespace
}  // namespace vazadar
