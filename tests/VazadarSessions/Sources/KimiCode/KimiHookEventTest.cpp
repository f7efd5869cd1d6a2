#include <gtest/gtest.h>

#include "VazadarSessions/Sources/KimiCode/KimiHookEvent.hpp"

namespace vazadar {
namespace {

const Date at = Date::fromUnix(1700000000);

std::string stringAt(const HookEvent& event, std::string_view key) {
    const JSONValue* member = event.payload.member(key);
    return member && member->stringValue() ? std::string(*member->stringValue()) : std::string("<absent>");
}

TEST(KimiHookEvent, MapsEventNames) {
    struct Case {
        std::string route;
        std::string name;
    };
    const Case cases[] = {
        {"SessionStart", "SessionStart"}, {"SessionEnd", "Stop"},         {"TurnStarted", "UserPromptSubmit"},
        {"PostToolUse", "PostToolUse"},   {"PostToolUseFailure", "PostToolUseFailure"},
        {"PermissionRequest", "PermissionRequest"}, {"PermissionResult", "PermissionResult"},
        {"Stop", "Stop"},                 {"Interrupt", "Stop"},           {"PreCompact", "PreCompact"},
        {"PostCompact", "PostCompact"},   {"Error", "StopFailure"},
    };
    for (const auto& c : cases) {
        auto event = kimiHookEvent(R"({"session_id":"s1"})", c.route, at);
        ASSERT_TRUE(event.has_value()) << c.route;
        EXPECT_EQ(event->name.rawValue, c.name) << c.route;
        EXPECT_EQ(event->agent, AgentKind::kimiCode);
        EXPECT_EQ(event->host, "local");
        EXPECT_EQ(event->receivedAt, at);
        EXPECT_EQ(stringAt(*event, "hook_event_name"), c.route);
        EXPECT_EQ(stringAt(*event, "prompt"), "<absent>");
    }
}

TEST(KimiHookEvent, RefusesBadBodiesAndNames) {
    struct Case {
        std::string body;
        std::string route;
        HookDecodeError error;
    };
    const Case cases[] = {
        {"not json", "Stop", HookDecodeError::notJSONObject},
        {"[1]", "Stop", HookDecodeError::notJSONObject},
        {R"({"session_id":"s1"})", "PreToolUse", HookDecodeError::notJSONObject},
        {R"({})", "Stop", HookDecodeError::missingSessionID},
        {R"({"session_id":7})", "Stop", HookDecodeError::missingSessionID},
        {R"({"session_id":"-abc"})", "Stop", HookDecodeError::missingSessionID},
        {R"({"session_id":"a/b"})", "Stop", HookDecodeError::missingSessionID},
        {R"({"session_id":")" + std::string(161, 'a') + R"("})", "Stop", HookDecodeError::missingSessionID},
    };
    for (const auto& c : cases) {
        auto event = kimiHookEvent(c.body, c.route, at);
        ASSERT_FALSE(event.has_value()) << c.body;
        EXPECT_EQ(event.error(), c.error) << c.body;
    }
    EXPECT_TRUE(kimiHookEvent(R"({"session_id":")" + std::string(160, 'a') + R"("})", "Stop", at).has_value());
}

TEST(KimiHookEvent, BodyLimitIsOneMebibyte) {
    std::string head = R"({"session_id":"s1","pad":")";
    std::string body = head + std::string(kimiHookBodyLimit - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(body.size(), kimiHookBodyLimit);
    EXPECT_TRUE(kimiHookEvent(body, "Stop", at).has_value());
    body.insert(head.size(), "x");
    EXPECT_EQ(kimiHookEvent(body, "Stop", at).error(), HookDecodeError::notJSONObject);
}

TEST(KimiHookEvent, CopiesMembersWithinBudgets) {
    std::string longTool(300, 't');
    auto event = kimiHookEvent(R"({"session_id":"s1","cwd":"/w","model":"k2","tool_name":")" + longTool +
                                   R"(","tool_use_id":"","tool_call_id":"call-9","error":"own","other":1})",
                               "Error", at);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(stringAt(*event, "cwd"), "/w");
    EXPECT_EQ(stringAt(*event, "model"), "k2");
    EXPECT_EQ(stringAt(*event, "tool_name"), std::string(197, 't') + "…");
    EXPECT_EQ(stringAt(*event, "tool_label"), stringAt(*event, "tool_name"));
    EXPECT_EQ(stringAt(*event, "tool_use_id"), "call-9");
    EXPECT_EQ(stringAt(*event, "error"), "Kimi Code execution failed");
    EXPECT_EQ(event->payload.member("other"), nullptr);

    auto both = kimiHookEvent(R"({"session_id":"s1","tool_use_id":"use-1","tool_call_id":"call-1","cwd":""})",
                              "PostToolUse", at);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(stringAt(*both, "tool_use_id"), "use-1");
    EXPECT_EQ(stringAt(*both, "cwd"), "<absent>");
    EXPECT_EQ(stringAt(*both, "error"), "<absent>");
}

}  // namespace
}  // namespace vazadar
