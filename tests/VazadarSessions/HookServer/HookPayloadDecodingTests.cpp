#include <gtest/gtest.h>

#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"

using namespace vazadar;

namespace {

JSONValue body(std::string_view text) { return *JSONValue::decode(text); }

std::string encoded(const JSONValue& value) { return *value.sortedJSONData(); }

const std::string uuidA = "123E4567-E89B-12D3-A456-426614174000";
const std::string uuidB = "00000000-0000-4000-8000-000000000001";
const std::string ellipsis = "\xE2\x80\xA6";

}  // namespace

TEST(HookPayloadDecoding, IdentityFields) {
    auto missing = hookEvent(body(R"({"hook_event_name":"Stop"})"), std::nullopt, "local", AgentKind::claudeCode, Date{});
    EXPECT_EQ(missing.error(), HookDecodeError::missingSessionID);
    EXPECT_EQ(hookEvent(body(R"({"session_id":""})"), "Stop", "local", AgentKind::claudeCode, Date{}).error(),
              HookDecodeError::missingSessionID);
    EXPECT_EQ(hookEvent(body(R"({"session_id":5})"), "Stop", "local", AgentKind::claudeCode, Date{}).error(),
              HookDecodeError::missingSessionID);
    EXPECT_EQ(hookEvent(body(R"({"session_id":"s"})"), std::nullopt, "local", AgentKind::claudeCode, Date{}).error(),
              HookDecodeError::missingEventName);

    auto fromPath = hookEvent(body(R"({"session_id":"s","agent_id":""})"), "Stop", "local", AgentKind::claudeCode, Date{5});
    ASSERT_TRUE(fromPath);
    EXPECT_EQ(fromPath->name, HookEventName("Stop"));
    EXPECT_EQ(fromPath->agentID, std::nullopt);
    EXPECT_EQ(fromPath->receivedAt, Date{5});
    EXPECT_EQ(encoded(fromPath->payload), R"({"agent_id":"","background_task_count":0,"session_id":"s"})");

    auto ownName = hookEvent(body(R"({"session_id":"s","hook_event_name":"SessionEnd","reason":"exit"})"), "Stop", "local",
                             AgentKind::claudeCode, Date{});
    EXPECT_EQ(ownName->name, HookEventName("SessionEnd"));
    EXPECT_EQ(encoded(ownName->payload), R"({"hook_event_name":"SessionEnd","reason":"exit","session_id":"s"})");
}

TEST(HookPayloadDecoding, CutsAndPerAgentKeys) {
    std::string longCwd(3000, 'c');
    std::string longMessage(3000, 'm');
    auto payload = decodeHookEvent(body(R"({"session_id":"s","cwd":")" + longCwd + R"(","last_assistant_message":")" + longMessage +
                                        R"(","vazadar_host_pid":"123","model":"m","turn_id":"t"})"),
                                   "Stop", AgentKind::claudeCode);
    auto cwd = payload.member("cwd")->stringValue();
    EXPECT_LE(cwd->size(), 1024u);
    EXPECT_TRUE(cwd->ends_with(ellipsis));
    auto message = payload.member("last_assistant_message")->stringValue();
    EXPECT_LE(message->size(), 2048u);
    EXPECT_TRUE(message->starts_with(ellipsis));
    EXPECT_EQ(*payload.member("vazadar_host_pid"), JSONValue("123"));
    EXPECT_EQ(payload.member("turn_id"), nullptr);

    auto nullPid = decodeHookEvent(body(R"({"vazadar_host_pid":null})"), "Stop", AgentKind::claudeCode);
    ASSERT_NE(nullPid.member("vazadar_host_pid"), nullptr);
    EXPECT_TRUE(nullPid.member("vazadar_host_pid")->isNull());
    auto codex = decodeHookEvent(body(R"({"vazadar_host_pid":7,"turn_id":"t","model":"gpt"})"), "Unknown", AgentKind::codex);
    EXPECT_EQ(encoded(codex), R"({"model":"gpt","turn_id":"t"})");
    auto adapter = decodeHookEvent(body(R"({"cwd":"/x","turn_id":"t"})"), "Unknown", AgentKind("com.example.agent"));
    EXPECT_EQ(encoded(adapter), R"({"cwd":"/x"})");
}

TEST(HookPayloadDecoding, CopiedValuesAreBounded) {
    std::string longSource(5000, 's');
    auto payload = decodeHookEvent(body(R"({"source":")" + longSource + R"("})"), "UserPromptSubmit", AgentKind::claudeCode);
    EXPECT_LE(payload.member("source")->stringValue()->size(), 1024u);
    std::string bigArray = "[";
    for (int i = 0; i < 1000; ++i) bigArray += (i ? ",\"" : "\"") + std::string(10, 'x') + "\"";
    bigArray += "]";
    auto dropped = decodeHookEvent(body(R"({"reason":)" + bigArray + "}"), "SessionEnd", AgentKind::claudeCode);
    EXPECT_EQ(dropped.member("reason"), nullptr);
    auto kept = decodeHookEvent(body(R"({"reason":{"a":[1,2]}})"), "SessionEnd", AgentKind::claudeCode);
    EXPECT_EQ(encoded(*kept.member("reason")), R"({"a":[1,2]})");
}

TEST(HookPayloadDecoding, CmuxIdentity) {
    auto good = decodeHookEvent(body(R"({"vazadar_cmux":{"workspace":")" + uuidA + R"(","panel":")" + uuidB + R"(","extra":1}})"),
                                "Stop", AgentKind::claudeCode);
    EXPECT_EQ(encoded(*good.member("vazadar_cmux")), R"({"panel":")" + uuidB + R"(","workspace":")" + uuidA + R"("})");
    auto bad = decodeHookEvent(body(R"({"vazadar_cmux":{"workspace":")" + uuidA + R"(","panel":"x"}})"), "Stop",
                               AgentKind::claudeCode);
    EXPECT_EQ(bad.member("vazadar_cmux"), nullptr);
}

TEST(HookPayloadDecoding, ToolBlock) {
    const std::string bash = R"({"session_id":"s","tool_name":"Bash","tool_input":{"command":"git status","description":"Show status"}})";
    auto permission = hookEvent(body(bash), "PermissionRequest", "local", AgentKind::claudeCode, Date{});
    EXPECT_EQ(*permission->payload.member("tool_label"), JSONValue("Bash  git status"));
    EXPECT_EQ(*permission->payload.member("request_text"), JSONValue("command:\ngit status\n\ndescription:\nShow status"));
    EXPECT_EQ(*permission->payload.member("request_shortened"), JSONValue(false));
    auto pre = hookEvent(body(bash), "PreToolUse", "local", AgentKind::claudeCode, Date{});
    EXPECT_EQ(*pre->payload.member("tool_label"), JSONValue("Bash  Show status"));
    EXPECT_EQ(pre->payload.member("request_text"), nullptr);
    auto remote = hookEvent(body(bash), "PermissionRequest", "devbox", AgentKind::claudeCode, Date{});
    EXPECT_EQ(remote->payload.member("request_text"), nullptr);

    auto labelled = decodeHookEvent(body(R"({"tool_name":"Bash","tool_label":")" + std::string(300, 'l') + R"("})"), "PreToolUse",
                                    AgentKind::claudeCode);
    EXPECT_LE(labelled.member("tool_label")->stringValue()->size(), 200u);

    auto mcp = decodeHookEvent(body(R"({"tool_name":"mcp__x__y","mcp_server":{"name":"srv"}})"), "PreToolUse", AgentKind::codex);
    EXPECT_EQ(*mcp.member("tool_label"), JSONValue("srv\xC2\xB7y"));

    std::string questions = R"([{"question":"A","options":[{"label":"1"},{"label":"2"},{"label":"3"},{"label":"4"},{"label":"5"}]},)"
                            R"({"question":""},{"question":"B"},{"question":"C"},{"question":"D"},{"question":"E"}])";
    auto ask = hookEvent(body(R"({"session_id":"s","tool_name":"AskUserQuestion","tool_input":{"questions":)" + questions + "}}"),
                         "PreToolUse", "local", AgentKind::claudeCode, Date{});
    const JSONValue* kept = ask->payload.member("tool_questions");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->arrayValue()->size(), 4u);
    EXPECT_EQ(kept->element(0)->member("options")->arrayValue()->size(), 4u);
    EXPECT_EQ(*kept->element(3)->member("question"), JSONValue("D"));
    EXPECT_EQ(*ask->payload.member("tool_question"), JSONValue("A"));
    // An interactive tool under PreToolUse gets the request text too.
    EXPECT_NE(ask->payload.member("request_text"), nullptr);
}

TEST(HookPayloadDecoding, StopTaskCount) {
    auto counted = decodeHookEvent(body(R"({"background_tasks":[1,2,3],"background_task_count":7})"), "Stop", AgentKind::claudeCode);
    EXPECT_EQ(*counted.member("background_task_count"), JSONValue(3));
    auto given = decodeHookEvent(body(R"({"background_task_count":7.9})"), "Stop", AgentKind::claudeCode);
    EXPECT_EQ(*given.member("background_task_count"), JSONValue(7));
    auto text = decodeHookEvent(body(R"({"background_task_count":"7"})"), "Stop", AgentKind::claudeCode);
    EXPECT_EQ(*text.member("background_task_count"), JSONValue(0));
}

TEST(HookPayloadDecoding, CodexRolloutGoesToTheRolloutParser) {
    JSONValue rollout = body(R"({"session_id":"s","cwd":"/x","hook_event_name":"VazadarRollout"})");
    EXPECT_EQ(decodeHookEvent(rollout, "VazadarRollout", AgentKind::codex), parseCodexRolloutLine(rollout));
}

// The server hands the tracker its parse of the body; decoding from it gives what decoding
// the body as a JSONValue gives.
TEST(HookPayloadDecoding, ParsedBodyDecodesLikeTheValue) {
    struct Case {
        std::string text;
        std::optional<std::string_view> event;
        AgentKind agent;
        std::string host;
    };
    const std::vector<Case> cases = {
        {R"({"session_id":"s","tool_name":"Bash","tool_input":{"command":"ls\n-la","truncated":true}})", "PermissionRequest",
         AgentKind::claudeCode, "local"},
        {R"({"session_id":"s","tool_name":"AskUserQuestion","tool_input":{"questions":[{"question":"Go?","options":[{"label":"a"},{"label":"b"}]}]}})",
         "PreToolUse", AgentKind::claudeCode, "local"},
        {R"({"session_id":"s","tool_name":"Bash","tool_input":{"command":"x"}})", "PermissionRequest", AgentKind::claudeCode,
         "remote"},
        {R"({"session_id":"s","hook_event_name":"Stop","background_task_count":3.7,"agent_id":"a1"})", std::nullopt,
         AgentKind::claudeCode, "local"},
        {R"({"session_id":"s","cwd":"/x","hook_event_name":"VazadarRollout"})", std::nullopt, AgentKind::codex, "local"},
        {R"({"session_id":"k","prompt":"hello"})", "UserPromptSubmit", AgentKind::kimiCode, "local"},
        {R"({"hook_event_name":"Stop"})", std::nullopt, AgentKind::claudeCode, "local"},
        {R"({"session_id":"s"})", std::nullopt, AgentKind::claudeCode, "local"},
    };
    for (const auto& c : cases) {
        auto fromValue = hookEvent(body(c.text), c.event, c.host, c.agent, Date{7});
        auto fromParse = hookEvent(ParsedHookBody::parse(c.text), c.event, c.host, c.agent, Date{7});
        EXPECT_EQ(fromParse, fromValue) << c.text;
    }
    EXPECT_EQ(hookEvent(ParsedHookBody::parse("[1]"), "Stop", "local", AgentKind::claudeCode, Date{}).error(),
              HookDecodeError::notJSONObject);
    EXPECT_EQ(hookEvent(ParsedHookBody::parse("not json"), "Stop", "local", AgentKind::claudeCode, Date{}).error(),
              HookDecodeError::notJSONObject);
}
