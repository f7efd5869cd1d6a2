#include <gtest/gtest.h>

#include <sys/stat.h>

#include "VazadarDevice/Sim/KeypadSimControl.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

struct ControlRig {
    test::SimDevice device;
    TempFolder folder{"simctl"};
    std::filesystem::path socket = folder / "k.control";
    KeypadSimControl control{device.sim, socket};

    ControlRig() {
        auto started = control.start();
        EXPECT_TRUE(started.has_value()) << (started ? "" : started.error());
    }
    std::string request(const std::string& line) {
        auto answer = KeypadSimControl::request(socket, line);
        return answer ? *answer : "failed: " + answer.error();
    }
};

}  // namespace

TEST(KeypadSimControl, PressesAndHoldsReachTheDriverAsKeyAndPageEvents) {
    ControlRig rig;
    struct stat status{};
    ASSERT_EQ(::stat(rig.socket.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_TRUE(rig.device.startAndSeize());
    ASSERT_TRUE(rig.device.sim->waitUntil([&] { return rig.device.sim->diverted(0x01A1); }, defaultWaitLimit));

    EXPECT_EQ(rig.request("press 4 0.2"), "ok");
    EXPECT_EQ(rig.request("page right"), "ok");
    ASSERT_TRUE(waitFor([&] { return rig.device.eventCount() >= 4; }));
    EXPECT_EQ(rig.device.takeEvents(),
              (std::vector<KeypadInputEvent>{{KeypadInputEvent::KeyDown{4}}, {KeypadInputEvent::KeyUp{4}},
                                             {KeypadInputEvent::PageDown{PageButton::right}},
                                             {KeypadInputEvent::PageUp{PageButton::right}}}));
    const auto seized = rig.request("status");
    EXPECT_TRUE(seized.starts_with("connected=1 commits=")) << seized;
    EXPECT_TRUE(seized.ends_with("left=diverted right=diverted")) << seized;

    rig.device.device->release();
    ASSERT_TRUE(waitFor([&] { return rig.request("status").ends_with("left=native right=native"); }));
}

TEST(KeypadSimControl, RefusesBadRequestsWithAnErrorLine) {
    ControlRig rig;
    EXPECT_EQ(rig.request("press 1"), "error: no application is connected");
    ASSERT_TRUE(rig.device.startAndSeize());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"press 9", "error: the key is a number from 0 to 8"},
        {"press x", "error: the key is a number from 0 to 8"},
        {"press", "error: the key is a number from 0 to 8"},
        {"press 1 -1", "error: the hold is a number of seconds from 0 to 30"},
        {"press 1 31", "error: the hold is a number of seconds from 0 to 30"},
        {"press 1 nan", "error: the hold is a number of seconds from 0 to 30"},
        {"page up", "error: the page button is left or right"},
        {"jump", "error: unknown request jump"},
    };
    for (const auto& [line, answer] : cases) EXPECT_EQ(rig.request(line), answer) << line;
    EXPECT_EQ(rig.device.eventCount(), 0u) << "no refused request pressed anything";
}
