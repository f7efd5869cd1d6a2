#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Status/LivePermissionStatus.hpp"
#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {
namespace {

struct Facts {
    bool granted = true;
    bool zcode = false;
    bool trusted = true;
    bool kimi = false;
    bool stale = false;
};

LivePermissionStatus build(const Facts& f) { return {f.granted, f.zcode, f.trusted, f.kimi, f.stale}; }

TEST(LivePermissionStatusTest, TheRuleTurnsTheFactsIntoOneIssue) {
    struct Case {
        const char* name;
        Facts facts;
        bool missing;
        std::optional<LivePermissionKind> kind;
        std::string_view message;
    };
    const Case cases[] = {
        {"all fine", {}, false, std::nullopt, {}},
        {"untrusted, no agent needs it", {.trusted = false}, false, std::nullopt, {}},
        {"untrusted, stale, no agent needs it", {.trusted = false, .stale = true}, false, std::nullopt, {}},
        {"trusted with both agents", {.zcode = true, .kimi = true}, false, std::nullopt, {}},
        {"ZCode only", {.zcode = true, .trusted = false}, true, LivePermissionKind::accessibility,
         StatusCopy::zcodeAccessibilityOff},
        {"Kimi Code only", {.trusted = false, .kimi = true}, true, LivePermissionKind::accessibility,
         StatusCopy::kimiAccessibilityOff},
        {"both agents", {.zcode = true, .trusted = false, .kimi = true}, true, LivePermissionKind::accessibility,
         StatusCopy::zcodeAndKimiAccessibilityOff},
        {"stale entry", {.zcode = true, .trusted = false, .stale = true}, true, LivePermissionKind::accessibility,
         StatusCopy::staleAccessibilityEntry},
        {"blocked keypad wins", {.granted = false, .zcode = true, .trusted = false}, true,
         LivePermissionKind::inputMonitoring, StatusCopy::keypadBlocked},
        {"blocked keypad alone", {.granted = false}, false, LivePermissionKind::inputMonitoring,
         StatusCopy::keypadBlocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = build(c.facts);
        EXPECT_EQ(status.inputMonitoringGranted, c.facts.granted);
        EXPECT_EQ(status.accessibilityMissing, c.missing);
        ASSERT_EQ(status.issue.has_value(), c.kind.has_value());
        if (!c.kind) continue;
        EXPECT_EQ(status.issue->kind, *c.kind);
        EXPECT_EQ(status.issue->message, c.message);
        EXPECT_EQ(status.issue->buttonTitle, StatusCopy::openSettings);
        EXPECT_EQ(status.issue->settingsURL, *c.kind == LivePermissionKind::inputMonitoring
                                                 ? StatusCopy::inputMonitoringSettingsURL()
                                                 : StatusCopy::accessibilitySettingsURL());
    }
}

TEST(LivePermissionStatusTest, StatusesFromTheSameFactsAreEqualAndATextChangeIsNot) {
    const Facts facts{.zcode = true, .trusted = false};
    const auto a = build(facts);
    const auto b = build(facts);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LivePermissionStatus>{}(a), std::hash<LivePermissionStatus>{}(b));
    auto edited = a;
    edited.issue->message += " ";
    EXPECT_NE(edited, a);
    auto moved = a;
    moved.issue->settingsURL = StatusCopy::inputMonitoringSettingsURL();
    EXPECT_NE(moved, a);
    EXPECT_NE(build({.zcode = true, .trusted = false, .stale = true}), a);
    EXPECT_NE(LivePermissionStatus(true, false, std::nullopt), LivePermissionStatus(true, true, std::nullopt));
}

}  // namespace
}  // namespace vazadar
