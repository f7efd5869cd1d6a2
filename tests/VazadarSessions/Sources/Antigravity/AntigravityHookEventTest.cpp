#include <gtest/gtest.h>

#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityHookEvent.hpp"

namespace vazadar {
namespace {

using antigravity_test::conversationA;

std::expected<HookEvent, HookDecodeError> decode(const std::string& body, std::string_view name = "PreToolUse") {
    return antigravityHookEvent(body, name, Date::fromUnix(100));
}

std::string body(const std::string& extra = "") {
    return R"({"conversationId":")" + conversationA + "\"" + extra + "}";
}

TEST(AntigravityHookEvent, RefusesBadBodies) {
    struct Case {
        std::string body;
        std::string name;
        HookDecodeError error;
    } cases[] = {
        {"not json", "Stop", HookDecodeError::notJSONObject},
        {"[1]", "Stop", HookDecodeError::notJSONObject},
        {"{}", "Stop", HookDecodeError::missingSessionID},
        {R"({"conversationId":5})", "Stop", HookDecodeError::missingSessionID},
        {R"({"conversationId":"abc"})", "Stop", HookDecodeError::missingSessionID},
        {body(), "SessionStart", HookDecodeError::missingEventName},
        {body(), "stop", HookDecodeError::missingEventName},
        {body(R"(,"artifactDirectoryPath":"/home/me/.gemini/other/x")"), "Stop", HookDecodeError::missingSessionID},
    };
    for (const auto& c : cases) {
        auto event = decode(c.body, c.name);
        ASSERT_FALSE(event) << c.body;
        EXPECT_EQ(event.error(), c.error) << c.body;
    }
    EXPECT_TRUE(decode(body(R"(,"artifactDirectoryPath":"/home/me/.gemini/antigravity/brain/x")")));
    EXPECT_TRUE(decode(body(R"(,"artifactDirectoryPath":5)")));
}

TEST(AntigravityHookEvent, MapsPhasesToEventNames) {
    struct Case {
        std::string name;
        std::string extra;
        std::string expected;
    } cases[] = {
        {"PreInvocation", "", "UserPromptSubmit"},
        {"PostInvocation", R"(,"terminationReason":"error","fullyIdle":true)", "PostToolBatch"},
        {"PreToolUse", "", "PreToolUse"},
        {"PostToolUse", "", "PostToolUse"},
        {"Stop", R"(,"terminationReason":"error","fullyIdle":true)", "StopFailure"},
        {"Stop", R"(,"error":"boom")", "StopFailure"},
        {"Stop", R"(,"terminationReason":"done","error":"","fullyIdle":true)", "Stop"},
        {"Stop", R"(,"fullyIdle":false)", "PostToolBatch"},
        {"Stop", R"(,"fullyIdle":"true")", "PostToolBatch"},
        {"Stop", "", "PostToolBatch"},
    };
    for (const auto& c : cases) {
        auto event = decode(body(c.extra), c.name);
        ASSERT_TRUE(event) << c.name << c.extra;
        EXPECT_EQ(event->name.rawValue, c.expected) << c.name << c.extra;
        bool failed = c.expected == "StopFailure";
        const auto* error = event->payload.member("error");
        EXPECT_EQ(error != nullptr, failed);
        if (error) { EXPECT_EQ(error->stringValue(), std::optional<std::string_view>("Antigravity execution failed")); }
    }
}

TEST(AntigravityHookEvent, RewritesThePayload) {
    std::string model(300, 'm');
    auto event = decode(body(R"(,"workspacePaths":["/home/me/proj","rel"],"modelName":")" + model +
                             R"(","stepIdx":3.9,"toolCall":{"name":"run_command"})"));
    ASSERT_TRUE(event);
    const auto& p = event->payload;
    EXPECT_EQ(p.member("session_id")->stringValue(), std::optional<std::string_view>(conversationA));
    EXPECT_EQ(p.member("cwd")->stringValue(), std::optional<std::string_view>("/home/me/proj"));
    EXPECT_EQ(p.member("model")->stringValue(), std::optional<std::string_view>(std::string(197, 'm') + "…"));
    EXPECT_EQ(p.member("tool_use_id")->stringValue(), std::optional<std::string_view>("3"));
    EXPECT_EQ(p.member("tool_name")->stringValue(), std::optional<std::string_view>("run_command"));
    EXPECT_EQ(p.member("tool_label")->stringValue(), std::optional<std::string_view>("run_command"));
    EXPECT_EQ(event->host, "local");
    EXPECT_EQ(event->agent, AgentKind::antigravity);
    EXPECT_FALSE(event->agentID);

    auto sparse = decode(body(R"(,"workspacePaths":["rel","/abs"],"stepIdx":-1)"));
    ASSERT_TRUE(sparse);
    EXPECT_FALSE(sparse->payload.member("cwd"));
    EXPECT_FALSE(sparse->payload.member("tool_use_id"));
    EXPECT_FALSE(decode(body(R"(,"stepIdx":"4")"))->payload.member("tool_use_id"));

    std::string upper = "11111111-2222-4333-8444-55555555555A";
    auto upperEvent = decode(R"({"conversationId":")" + upper + "\"}");
    ASSERT_TRUE(upperEvent);
    EXPECT_EQ(upperEvent->sessionID, upper);
}

}  // namespace
}  // namespace vazadar
