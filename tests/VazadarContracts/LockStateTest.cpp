// The lock state: the request-text rule, the reading from logind, and the observable copy.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/LockState.hpp"
#include "VazadarContracts/Services/LockStateMonitor.hpp"
#include "tests/support/FakeLogind.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vazadar {
namespace {

TEST(LockStateTest, RequestTextIsShownOnlyToSomeoneInFrontOfTheComputer) {
    struct Case {
        LockState state;
        std::optional<std::string> sensitivity;
        bool restricted;
        bool allowed;
    };
    const LockState present;
    const std::vector<Case> cases = {
        {present, std::nullopt, false, true},
        {present, "secret", false, true},
        {present, "normal", true, true},
        {present, "secret", true, false},
        {present, std::nullopt, true, false},
        {LockState{true, false, false}, "normal", false, false},
        {LockState{false, true, false}, "normal", false, false},
        {LockState{false, false, true}, std::nullopt, false, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].state.allowsRequestText(cases[i].sensitivity, cases[i].restricted), cases[i].allowed);
    }
}

TEST(LockStateTest, ReadsTheSessionFromLogindOnTheSystemBus) {
    if (!testing::PrivateBus::daemonPath()) GTEST_SKIP() << "dbus-daemon is not installed";
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.running());
    testing::ScopedEnvironment environment("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    environment.unset("XDG_SESSION_ID");

    // No logind on the bus: nothing is locked, and the strict reading knows nothing.
    EXPECT_EQ(LockState::current(), LockState{});
    EXPECT_FALSE(LockState::currentWithDisplays().has_value());

    testing::FakeLogind logind(bus.address(), true, false);
    ASSERT_TRUE(logind.ready());
    EXPECT_EQ(LockState::current(), (LockState{true, false, true}));
    EXPECT_EQ(LockState::currentWithDisplays(), (LockState{true, false, true}));
}

TEST(LockStateTest, MonitorPublishesRealChangesOnly) {
    LockStateMonitor monitor(LockState{});
    std::vector<LockState> heard;
    monitor.addObserver([&](const LockState& state) { heard.push_back(state); });

    monitor.screenLockChanged(true);
    monitor.screenLockChanged(true);
    monitor.screensAsleepChanged(true);
    monitor.screensAsleepChanged(false);
    monitor.sessionActiveChanged(true);
    monitor.screenLockChanged(false);
    monitor.setState(LockState{});

    const std::vector<LockState> expected = {
        {true, false, false},
        {true, true, false},
        {true, false, false},
        {false, false, false},
    };
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(monitor.state(), LockState{});
}

}  // namespace
}  // namespace vazadar
