// The logind layer against a fake logind on a private bus of its own.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/System/LogindMonitor.hpp"
#include "tests/support/FakeLogind.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeLogind;
using testing::waitFor;

// What the monitor reported, in order.
class Events {
public:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    size_t count() const { return all().size(); }
    void setHandBack(std::function<void()> handBack) {
        std::lock_guard lock(mutex_);
        handBack_ = std::move(handBack);
    }
    std::function<void()> handBack() const {
        std::lock_guard lock(mutex_);
        return handBack_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::function<void()> handBack_;
};

class LogindMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::PrivateBus::daemonPath()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus_.emplace();
        ASSERT_TRUE(bus_->running());
        address_ = bus_->address();
        // The fake answers GetSession and GetSessionByPID alike; keep the lookup independent of the caller.
        environment_.unset("XDG_SESSION_ID");
    }

    std::unique_ptr<LogindMonitor> startMonitor() {
        LogindMonitor::Handlers handlers;
        handlers.willSleep = [this](std::function<void()> handBack) {
            events_.setHandBack(std::move(handBack));
            events_.add("sleep");
        };
        handlers.didWake = [this] { events_.add("wake"); };
        handlers.lockChanged = [this](bool locked) { events_.add(locked ? "locked" : "unlocked"); };
        handlers.activeChanged = [this](bool active) { events_.add(active ? "active" : "inactive"); };
        return LogindMonitor::start(std::move(handlers), {address_, "Vazadar tests", "checks the hand-back"});
    }

    std::optional<testing::PrivateBus> bus_;
    testing::ScopedEnvironment environment_;
    std::string address_;
    Events events_;
};

TEST_F(LogindMonitorTest, InhibitorIsReleasedOnlyAfterTheSleepHandBackAndRetakenAtWake) {
    FakeLogind logind(address_, false, true);
    ASSERT_TRUE(logind.ready());
    auto monitor = startMonitor();
    ASSERT_TRUE(monitor);
    EXPECT_EQ(logind.inhibitCalls(), 1u);
    EXPECT_TRUE(monitor->holdsInhibitor());

    logind.prepareForSleep(true);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 1; }));
    // The sleep handler ran and has not handed back: the sleep is still held.
    EXPECT_FALSE(logind.inhibitorReleased(0));
    EXPECT_TRUE(monitor->holdsInhibitor());

    auto handBack = events_.handBack();
    handBack();
    ASSERT_TRUE(waitFor([&] { return logind.inhibitorReleased(0); }));
    EXPECT_FALSE(monitor->holdsInhibitor());
    handBack();  // a second call does nothing

    logind.prepareForSleep(false);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 2; }));
    EXPECT_EQ(events_.all(), (std::vector<std::string>{"sleep", "wake"}));
    EXPECT_EQ(logind.inhibitCalls(), 2u);
    EXPECT_FALSE(logind.inhibitorReleased(1));
    EXPECT_TRUE(monitor->holdsInhibitor());

    monitor.reset();
    EXPECT_TRUE(waitFor([&] { return logind.inhibitorReleased(1); }));
}

TEST_F(LogindMonitorTest, HandBackArrivingAfterTheWakeKeepsTheInhibitor) {
    FakeLogind logind(address_, false, true);
    ASSERT_TRUE(logind.ready());
    auto monitor = startMonitor();
    ASSERT_TRUE(monitor);

    logind.prepareForSleep(true);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 1; }));
    logind.prepareForSleep(false);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 2; }));
    // Still held from before the sleep: no second inhibitor.
    EXPECT_EQ(logind.inhibitCalls(), 1u);

    events_.handBack()();
    // A marker sleep that is handed back at once shows the late hand-back was handled first.
    logind.prepareForSleep(true);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 3; }));
    EXPECT_FALSE(logind.inhibitorReleased(0));
    events_.handBack()();
    EXPECT_TRUE(waitFor([&] { return logind.inhibitorReleased(0); }));
}

TEST_F(LogindMonitorTest, SessionLockAndActivityAreReportedOnChangeOnly) {
    FakeLogind logind(address_, false, true);
    ASSERT_TRUE(logind.ready());
    auto monitor = startMonitor();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->followsSession());

    struct Step {
        std::function<void()> action;
        std::vector<std::string> expected;  // everything reported so far
    };
    const std::vector<Step> steps = {
        {[&] { logind.lock(); }, {"locked"}},
        // The hint that follows the lock request changes nothing more.
        {[&] { logind.setLockedHint(true); }, {"locked"}},
        {[&] { logind.setActive(false); }, {"locked", "inactive"}},
        {[&] { logind.unlock(); }, {"locked", "inactive", "unlocked"}},
        {[&] { logind.setLockedHint(false); }, {"locked", "inactive", "unlocked"}},
        {[&] { logind.invalidateLockedHint(true); }, {"locked", "inactive", "unlocked", "locked"}},
        {[&] { logind.setActive(true); }, {"locked", "inactive", "unlocked", "locked", "active"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].action();
        // Signals from one sender arrive in order: the next reported change (or this one) is
        // the barrier for a step that reports nothing.
        if (i + 1 < steps.size() && steps[i + 1].expected.size() == steps[i].expected.size()) continue;
        ASSERT_TRUE(waitFor([&] { return events_.count() >= steps[i].expected.size(); }));
        EXPECT_EQ(events_.all(), steps[i].expected);
    }
    EXPECT_EQ(monitor->sessionState(), (LoginSessionState{true, true}));
}

TEST_F(LogindMonitorTest, StartsFromTheSessionStateAndReadsItOnce) {
    FakeLogind logind(address_, true, false);
    ASSERT_TRUE(logind.ready());
    EXPECT_EQ(LogindMonitor::readSession(address_), (LoginSessionState{true, false}));
    auto monitor = startMonitor();
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->sessionState(), (LoginSessionState{true, false}));
    // Announcing the state it started from reports nothing; the activity change after it is the barrier.
    logind.setLockedHint(true);
    logind.setActive(true);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 1; }));
    EXPECT_EQ(events_.all(), (std::vector<std::string>{"active"}));
}

TEST_F(LogindMonitorTest, AHungLogindCostsOnlyTheCallTimeout) {
    FakeLogind logind(address_, true, false);
    ASSERT_TRUE(logind.ready());
    logind.freeze();
    EXPECT_FALSE(LogindMonitor::readSession(address_, 0.05).has_value());
    LogindMonitor::Options options{address_, "Vazadar tests", "checks the time-out", 0.05};
    LogindMonitor::Handlers handlers;
    handlers.willSleep = [](std::function<void()> handBack) { handBack(); };
    handlers.lockChanged = [](bool) {};
    auto monitor = LogindMonitor::start(std::move(handlers), options);
    // The name is owned, so the layer runs, but with neither the inhibitor nor the session.
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->holdsInhibitor());
    EXPECT_FALSE(monitor->followsSession());
}

TEST_F(LogindMonitorTest, APowerOffObserverHoldsNoInhibitorAndHearsOnlyTheStartOfAShutdown) {
    FakeLogind logind(address_, false, true);
    ASSERT_TRUE(logind.ready());
    LogindMonitor::Handlers handlers;
    handlers.willPowerOff = [this] { events_.add("power-off"); };
    auto monitor = LogindMonitor::start(std::move(handlers), {address_, "Vazadar tests", "notes the power-off"});
    ASSERT_TRUE(monitor);
    EXPECT_EQ(logind.inhibitCalls(), 0u);
    EXPECT_FALSE(monitor->holdsInhibitor());
    EXPECT_FALSE(monitor->followsSession());

    logind.prepareForShutdown(false);
    logind.prepareForSleep(true);
    logind.prepareForShutdown(true);
    ASSERT_TRUE(waitFor([&] { return events_.count() == 1; }));
    EXPECT_EQ(events_.all(), std::vector<std::string>{"power-off"});
    EXPECT_EQ(logind.inhibitCalls(), 0u);
}

TEST_F(LogindMonitorTest, WithoutLogindTheLayerStaysOff) {
    EXPECT_FALSE(startMonitor());
    EXPECT_FALSE(LogindMonitor::readSession(address_).has_value());
    // No bus at all.
    EXPECT_FALSE(LogindMonitor::readSession(bus_->missingAddress()).has_value());
}

}  // namespace
}  // namespace vazadar
