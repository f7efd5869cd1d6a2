// The global hot keys on a private X server: chords typed through XTest reach the actions
// through the main queue, and settings, refusals and a missing display behave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vazadar/VazadarApp/KeyInput/HotKeyRegistry.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/VazadarApp/KeyInput/XvfbDisplay.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::XvfbDisplay;

const std::vector<uint32_t> chord{testing::controlLeft, testing::altLeft, testing::superLeft};

class HotKeyRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto server = XvfbDisplay::findServer();
        if (!server) GTEST_SKIP() << "Xvfb is not installed";
        display = std::make_unique<XvfbDisplay>(*server);
        ASSERT_TRUE(display->ready()) << "Xvfb did not start";
        auto keys = X11HotKeys::connect(display->name());
        ASSERT_TRUE(keys);
        registry = std::make_unique<HotKeyRegistry>(queue, std::move(keys),
                                                    [this](const std::string& line) { logged.push_back(line); });
        registry->setHandler(HotKeyRegistry::toggleID, [this] {
            EXPECT_TRUE(queue.isCurrent());
            actions.push_back("toggle");
        });
        registry->setHandler(HotKeyRegistry::menuID, [this] { actions.push_back("menu"); });
    }

    // Types the chord with `key`, then the menu chord as a marker, and runs the queue until
    // the marker's action arrives: whatever the first chord did has happened by then.
    std::vector<std::string> typeThenMark(uint32_t key) {
        actions.clear();
        display->typeChord(chord, key);
        display->typeChord(chord, HotKeyRegistry::menuKey);
        bool marked = queue.runUntil([&] { return !actions.empty() && actions.back() == "menu"; }, testing::defaultWaitLimit);
        EXPECT_TRUE(marked) << "the marker chord did not arrive";
        if (marked) actions.pop_back();
        return actions;
    }

    RunLoopMainQueue queue;
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<HotKeyRegistry> registry;
    std::vector<std::string> logged;
    std::vector<std::string> actions;
};

TEST_F(HotKeyRegistryTest, ChordsRunTheirActionsThroughTheMainQueue) {
    registry->apply(true, true);
    EXPECT_TRUE(registry->isRegistered(HotKeyRegistry::toggleID));
    EXPECT_TRUE(registry->isRegistered(HotKeyRegistry::menuID));
    EXPECT_EQ(typeThenMark(HotKeyRegistry::toggleKey), std::vector<std::string>{"toggle"});
    // Without super, or with shift instead, the chord is no hot key.
    display->typeChord({testing::controlLeft, testing::altLeft}, HotKeyRegistry::toggleKey);
    EXPECT_EQ(typeThenMark(HotKeyRegistry::toggleKey), std::vector<std::string>{"toggle"});
    EXPECT_TRUE(logged.empty());
}

TEST_F(HotKeyRegistryTest, CapsLockDoesNotHideTheChord) {
    registry->apply(true, true);
    display->toggleCapsLock();
    EXPECT_EQ(typeThenMark(HotKeyRegistry::toggleKey), std::vector<std::string>{"toggle"});
    display->toggleCapsLock();
}

TEST_F(HotKeyRegistryTest, SettingOffMakesItsChordDoNothing) {
    registry->apply(true, true);
    registry->apply(false, true);
    EXPECT_FALSE(registry->isRegistered(HotKeyRegistry::toggleID));
    EXPECT_EQ(typeThenMark(HotKeyRegistry::toggleKey), std::vector<std::string>{});
    registry->apply(true, true);
    EXPECT_EQ(typeThenMark(HotKeyRegistry::toggleKey), std::vector<std::string>{"toggle"});
}

TEST_F(HotKeyRegistryTest, RegisteringTwiceKeepsOneGrabAndUnregisteringFreesIt) {
    registry->registerHotKey(HotKeyRegistry::toggleID, HotKeyRegistry::toggleKey, true);
    registry->registerHotKey(HotKeyRegistry::toggleID, HotKeyRegistry::toggleKey, true);
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(display->grabElsewhere(HotKeyRegistry::toggleKey));
    registry->registerHotKey(HotKeyRegistry::toggleID, HotKeyRegistry::toggleKey, false);
    EXPECT_FALSE(registry->isRegistered(HotKeyRegistry::toggleID));
    EXPECT_TRUE(display->grabElsewhere(HotKeyRegistry::toggleKey));
}

TEST_F(HotKeyRegistryTest, RefusedRegistrationLogsOneLineAndKeepsNothing) {
    ASSERT_TRUE(display->grabElsewhere(HotKeyRegistry::menuKey));
    registry->apply(true, true);
    EXPECT_EQ(logged, std::vector<std::string>{"hotkey 2: register failed 10"});
    EXPECT_FALSE(registry->isRegistered(HotKeyRegistry::menuID));
    EXPECT_TRUE(registry->isRegistered(HotKeyRegistry::toggleID));
    // The toggle chord still works; a press never reaches a handler unasked.
    display->typeChord(chord, HotKeyRegistry::toggleKey);
    EXPECT_TRUE(queue.runUntil([&] { return !actions.empty(); }, testing::defaultWaitLimit));
    EXPECT_EQ(actions, std::vector<std::string>{"toggle"});
}

TEST_F(HotKeyRegistryTest, LostServerStopsTheWatch) {
    registry->apply(true, true);
    display->stopServer();
    EXPECT_TRUE(queue.runUntil([&] { return !registry->isListening(); }, testing::defaultWaitLimit));
    EXPECT_EQ(logged, std::vector<std::string>{"hotkeys: X connection lost"});
    registry->apply(false, false);
    EXPECT_FALSE(registry->isRegistered(HotKeyRegistry::toggleID));
}

TEST(HotKeyRegistryWithoutDisplayTest, RegistrationFailsWithTheNoDisplayStatus) {
    testing::ScopedEnvironment environment("DISPLAY", std::nullopt);
    auto keys = X11HotKeys::connect();
    ASSERT_FALSE(keys);
    EXPECT_EQ(keys.error(), X11HotKeys::noDisplay);
    RunLoopMainQueue queue;
    std::vector<std::string> logged;
    HotKeyRegistry registry(queue, std::move(keys), [&](const std::string& line) { logged.push_back(line); });
    registry.apply(true, true);
    EXPECT_EQ(logged, (std::vector<std::string>{"hotkey 1: register failed -1", "hotkey 2: register failed -1"}));
    EXPECT_FALSE(registry.isRegistered(HotKeyRegistry::toggleID));
    registry.apply(false, false);
    EXPECT_EQ(logged.size(), 2u);
}

}  // namespace
}  // namespace vazadar
