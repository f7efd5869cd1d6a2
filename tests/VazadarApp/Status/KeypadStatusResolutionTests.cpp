#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Status/KeypadStatusResolution.hpp"
#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {
namespace {

namespace KSR = KeypadStatusResolution;

TEST(KeypadStatusResolutionTest, StatusLines) {
    struct Case {
        TakeoverState state;
        bool inputAllowed;
        double fps;
        std::string expected;
    };
    const std::string blocked = "Keypad blocked \u00B7 Allow access to the keypad's hidraw device";
    std::vector<Case> cases{
        {TakeoverState::seized(), false, 30, blocked},
        {TakeoverState::disconnected(), true, 0, "Keypad not connected. Plug in the MX Creative Keypad."},
        {TakeoverState::released(), true, 0, "Keypad connected \u00B7 Not driven by Vazadar"},
        {TakeoverState::seizing(), true, 0, "Keypad connected \u00B7 Taking over\u2026"},
        {TakeoverState::seized(), true, 29.97, "Keypad connected \u00B7 30.0 fps \u00B7 In control"},
        {TakeoverState::seized(), true, 14.94, "Keypad connected \u00B7 14.9 fps \u00B7 In control"},
        {TakeoverState::error("Blocked: allow Vazadar in INPUT MONITORING"), true, 0, blocked},
        {TakeoverState::error("open failed: 0xE00002E2 not permitted: grant access"), true, 0, blocked},
        {TakeoverState::error("Operation Not Permitted"), true, 0, blocked},
        {TakeoverState::error("open failed: 0xe00002e2"), true, 0, blocked},
        {TakeoverState::error("exclusive access: another app holds the keypad"), true, 0, "Keypad connected"},
        {TakeoverState::error(""), true, 0, "Keypad connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected + " / " + c.state.errorMessage().value_or("-"));
        EXPECT_EQ(KSR::resolve(c.state, c.inputAllowed, c.fps), c.expected);
    }
}

LivePermissionIssue issue(LivePermissionKind kind) {
    return {kind, "message", std::string(StatusCopy::openSettings),
            kind == LivePermissionKind::inputMonitoring ? StatusCopy::inputMonitoringSettingsURL()
                                                        : StatusCopy::accessibilitySettingsURL()};
}

TEST(KeypadStatusResolutionTest, MenuPresentations) {
    struct Case {
        std::string name;
        std::optional<LivePermissionIssue> permission;
        std::optional<std::string> problem;
        KSR::MenuPresentation expected;
    };
    const std::string line = "Keypad connected \u00B7 Not driven by Vazadar";
    std::vector<Case> cases{
        {"nothing wrong", std::nullopt, std::nullopt, {line, std::nullopt, std::nullopt}},
        {"problem only", std::nullopt, "Keypad busy", {line, std::nullopt, "Keypad busy"}},
        {"accessibility keeps line and problem", issue(LivePermissionKind::accessibility), "Keypad busy",
         {line, issue(LivePermissionKind::accessibility), "Keypad busy"}},
        {"input monitoring removes both", issue(LivePermissionKind::inputMonitoring), "Keypad busy",
         {std::nullopt, issue(LivePermissionKind::inputMonitoring), std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KSR::menuPresentation(TakeoverState::released(), c.permission, c.problem, 0), c.expected);
    }
}

TEST(KeypadStatusResolutionTest, IssuesDifferByEveryField) {
    auto base = issue(LivePermissionKind::accessibility);
    EXPECT_EQ(base, issue(LivePermissionKind::accessibility));
    EXPECT_EQ(std::hash<LivePermissionIssue>{}(base), std::hash<LivePermissionIssue>{}(issue(LivePermissionKind::accessibility)));
    auto kind = base;
    kind.kind = LivePermissionKind::inputMonitoring;
    auto message = base;
    message.message = "other";
    auto title = base;
    title.buttonTitle = "Open";
    auto url = base;
    url.settingsURL = StatusCopy::inputMonitoringSettingsURL();
    for (const auto& other : {kind, message, title, url}) EXPECT_NE(base, other);
}

}  // namespace
}  // namespace vazadar
