#include <gtest/gtest.h>

#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/FakeLogind.hpp"
#include "tests/support/PrivateBus.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

class AppControllerSystemEvents : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivateBus::daemonPath()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus.emplace();
        ASSERT_TRUE(bus->running());
    }
    void startWith(bool lockedHint, bool autoTakeOver = true) {
        logind.emplace(bus->address(), lockedHint, true);
        ASSERT_TRUE(logind->ready());
        rig.emplace(ControllerRigOptions{.autoTakeOver = autoTakeOver, .logindBus = bus->address(), .lockState = std::nullopt});
        rig->make().start();
    }
    void TearDown() override {
        rig.reset();
        logind.reset();
    }
    AppController& controller() { return *rig->controller; }
    bool pageButtonsDiverted() { return rig->sim->sim->diverted(0x01A1) || rig->sim->sim->diverted(0x01A2); }
    // Events of one logind peer arrive in order: a lock seen now was preceded by every earlier event.
    void barrier() {
        logind->setLockedHint(true);
        ASSERT_TRUE(rig->runUntil([&] { return controller().displayAway().contains(DisplayAway::locked); }));
        logind->setLockedHint(false);
        ASSERT_TRUE(rig->runUntil([&] { return !controller().displayAway().contains(DisplayAway::locked); }));
    }

    std::optional<PrivateBus> bus;
    std::optional<FakeLogind> logind;
    std::optional<ControllerRig> rig;
};

}  // namespace

TEST_F(AppControllerSystemEvents, SleepHandsTheKeypadBackBeforeTheInhibitorGoesAndWakeTakesItBack) {
    startWith(false);
    ASSERT_TRUE(rig->seized());
    ASSERT_TRUE(rig->runUntil([&] { return controller().holdsSleepInhibitor() && logind->inhibitCalls() == 1; }));
    ASSERT_TRUE(rig->runUntil([&] { return pageButtonsDiverted(); }));

    logind->prepareForSleep(true);
    // The main queue must run for the hand-back, so the inhibitor cannot go before it.
    ASSERT_TRUE(rig->runUntil([&] { return logind->inhibitorReleased(0); }));
    EXPECT_FALSE(pageButtonsDiverted());
    EXPECT_FALSE(rig->sim->device->state().isSeized());
    EXPECT_TRUE(controller().releasedForSleep());
    EXPECT_TRUE(controller().wantsTakeover());
    EXPECT_EQ(rig->wake->wakes.load(), 0);

    logind->prepareForSleep(false);
    EXPECT_TRUE(rig->runUntil([&] { return logind->inhibitCalls() == 2; }));
    EXPECT_TRUE(rig->seized());
    EXPECT_FALSE(controller().releasedForSleep());
}

TEST_F(AppControllerSystemEvents, AKeypadReleasedAtSleepIsNotTakenAtWake) {
    startWith(false, false);
    ASSERT_TRUE(rig->released());
    ASSERT_TRUE(rig->runUntil([&] { return logind->inhibitCalls() == 1; }));

    logind->prepareForSleep(true);
    ASSERT_TRUE(rig->runUntil([&] { return logind->inhibitorReleased(0); }));
    EXPECT_FALSE(controller().releasedForSleep());
    logind->prepareForSleep(false);
    barrier();
    AppControllerTestAccess::drainHandover(controller());
    EXPECT_FALSE(controller().wantsTakeover());
    EXPECT_TRUE(std::holds_alternative<TakeoverState::Released>(controller().takeover().value));
}

TEST_F(AppControllerSystemEvents, LockAndSessionSwitchAreIndependentReasons) {
    startWith(false);
    ASSERT_TRUE(rig->runUntil([&] { return logind->inhibitCalls() == 1; }));
    EXPECT_TRUE(controller().displayAway().empty());

    logind->lock();
    ASSERT_TRUE(rig->runUntil([&] { return controller().displayAway() == std::set{DisplayAway::locked}; }));
    EXPECT_EQ(controller().keysWhileAway(), KeysWhileAway::live);
    // The relay reads the away flag from its own queue.
    EXPECT_TRUE(controller().displayAwayMirror().get());

    logind->setActive(false);
    ASSERT_TRUE(rig->runUntil([&] {
        return controller().displayAway() == std::set{DisplayAway::locked, DisplayAway::sessionInactive};
    }));
    EXPECT_EQ(controller().keysWhileAway(), KeysWhileAway::suspended);

    logind->unlock();
    ASSERT_TRUE(rig->runUntil([&] { return controller().displayAway() == std::set{DisplayAway::sessionInactive}; }));

    logind->setActive(true);
    ASSERT_TRUE(rig->runUntil([&] { return controller().displayAway().empty(); }));
    EXPECT_EQ(controller().keysWhileAway(), KeysWhileAway::live);
    EXPECT_FALSE(controller().displayAwayMirror().get());
}

TEST_F(AppControllerSystemEvents, AScreenLockedAtStartCountsBeforeTheMainLoopRuns) {
    startWith(true);
    EXPECT_EQ(controller().displayAway(), std::set{DisplayAway::locked});
}

TEST_F(AppControllerSystemEvents, TheLockModeDecidesWhatTheKeysShowWhileLocked) {
    struct Case {
        std::string mode;
        KeysWhileAway keys;
    };
    for (const auto& c : {Case{"all", KeysWhileAway::live}, Case{"orbs", KeysWhileAway::orbsOnly},
                          Case{"off", KeysWhileAway::suspended}}) {
        SCOPED_TRACE(c.mode);
        TearDown();
        logind.emplace(bus->address(), false, true);
        rig.emplace(ControllerRigOptions{.logindBus = bus->address(), .lockState = std::nullopt});
        rig->defaults->set(VazadarSettingsKey::lockedMode, c.mode);
        rig->make().start();
        logind->lock();
        ASSERT_TRUE(rig->runUntil([&] { return controller().displayAway().contains(DisplayAway::locked); }));
        EXPECT_EQ(controller().keysWhileAway(), c.keys);
    }
}
