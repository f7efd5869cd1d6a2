#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverKeyPresses.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverLinkRules.hpp"
#include "tests/VazadarApp/KeyInput/RecordingKeyInputTarget.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::RecordingKeyInputTarget;

// The keypad's real key input handler over a recording target; timers never fire.
struct Keys {
    RecordingKeyInputTarget target;
    KeyInputHandler handler{target, [] { return 10.0; },
                            [](double, std::function<void()>) { return MainTimer::make(); }};

    Keys() {
        for (int64_t key = 0; key < 8; ++key) target.sessions[key] = testing::session("s" + std::to_string(key), key);
    }
    std::vector<std::string> taps() const {
        std::vector<std::string> out;
        for (const auto& call : target.calls)
            if (call.starts_with("tap")) out.push_back(call);
        return out;
    }
};

TEST(PopoverKeyPressesTest, TapRefusesKeysOutsideThePadAndWhileHeld) {
    struct Case {
        const char* name;
        int64_t key;
        bool pageHeld;
        bool keyHeld;
        std::vector<std::string> taps;
    };
    const Case cases[] = {
        {"key 3", 3, false, false, {"tap s3@3"}},
        {"key 9", 9, false, false, {}},
        {"negative", -1, false, false, {}},
        {"page button held", 3, true, false, {}},
        {"another key held", 3, false, true, {}},
    };
    for (const auto& c : cases) {
        Keys keys;
        if (c.pageHeld) keys.handler.handleKey(KeypadInputEvent::pageDown(PageButton::left));
        if (c.keyHeld) keys.handler.handleKey(KeypadInputEvent::keyDown(1));
        keys.target.calls.clear();
        PopoverKeyPresses::tap(keys.handler, c.key);
        EXPECT_EQ(keys.taps(), c.taps) << c.name;
    }
}

TEST(PopoverKeyPressesTest, BeginEndAndCancelFollowThePopoverKey) {
    Keys keys;
    ASSERT_TRUE(PopoverKeyPresses::begin(keys.handler, 5));
    EXPECT_EQ(keys.handler.popoverKey(), 5);
    EXPECT_FALSE(PopoverKeyPresses::begin(keys.handler, 2)) << "one key at a time";
    PopoverKeyPresses::end(keys.handler, 4);
    EXPECT_EQ(keys.handler.downKey(), 5) << "another key's release leaves the press alone";
    EXPECT_TRUE(keys.taps().empty());
    PopoverKeyPresses::end(keys.handler, 5);
    EXPECT_EQ(keys.taps(), std::vector<std::string>{"tap s5@5"});
    EXPECT_FALSE(keys.handler.popoverKey());

    keys.target.calls.clear();
    ASSERT_TRUE(PopoverKeyPresses::begin(keys.handler, 5));
    PopoverKeyPresses::cancel(keys.handler, 4);
    EXPECT_EQ(keys.handler.popoverKey(), 5);
    PopoverKeyPresses::cancel(keys.handler, 5);
    EXPECT_FALSE(keys.handler.popoverKey());
    EXPECT_FALSE(keys.handler.downKey());
    PopoverKeyPresses::end(keys.handler, 5);
    EXPECT_TRUE(keys.taps().empty()) << "a cancelled press never taps";

    EXPECT_FALSE(PopoverKeyPresses::begin(keys.handler, 9));
    keys.target.accepts = false;
    EXPECT_FALSE(PopoverKeyPresses::begin(keys.handler, 1)) << "refused input holds nothing";
    EXPECT_FALSE(keys.handler.popoverKey());
}

TEST(PopoverLinkRulesTest, DownloadsAreHttpsAndSettingsOnlyOurHelpPages) {
    struct Case {
        const char* address;
        bool download;
        bool help;
    };
    const Case cases[] = {
        {"https://vazadar.app/help/linux/keypad-access", true, true},
        {"HTTPS://Vazadar.App/help/linux/accessibility", true, true},
        {"https://vazadar.app/download/2.0", true, false},
        {"https://example.com/help/x", true, false},
        {"https://user@vazadar.app/help/x", false, false},
        {"http://vazadar.app/help/x", false, false},
        {"file:///etc/passwd", false, false},
        {"x-settings://privacy", false, false},
        {"javascript:alert(1)", false, false},
        {"/help/relative", false, false},
    };
    for (const auto& c : cases) {
        const URL url = URL::literal(c.address);
        EXPECT_EQ(PopoverLinkRules::isDownloadAddress(url), c.download) << c.address;
        EXPECT_EQ(PopoverLinkRules::isHelpPage(url), c.help) << c.address;
    }
}

TEST(PopoverActionsTest, InertRefusesEverything) {
    const auto actions = PopoverActions::inert();
    const auto s = testing::session("a", 0, SessionActivity::waitingPermission);
    EXPECT_FALSE(actions.decide(s, true));
    EXPECT_FALSE(actions.answer(s, {{0}}));
    EXPECT_FALSE(actions.beginKeyPress(3));
    std::optional<ApprovalDecisionOutcome> outcome;
    actions.decideAsync(s, true, [&](ApprovalDecisionOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, ApprovalDecisionOutcome::unknownRequest);
    EXPECT_FALSE(actions.snapshot);
    actions.tapKey(3);
    actions.page(1);
    actions.download(URL::literal("https://vazadar.app"));
}

}  // namespace
}  // namespace vazadar
