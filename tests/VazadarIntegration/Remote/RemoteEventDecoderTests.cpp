#include <gtest/gtest.h>

#include "VazadarIntegration/Remote/RemoteEventDecoder.hpp"

using namespace vazadar;

namespace {

const std::string session = "019a2b3c-4d5e-7f60-8a9b-0c1d2e3f4a5b";

std::string rollout(const std::string& record, const std::string& extra = "", const std::string& agent = "codex") {
    return R"({"v":1,"agent":")" + agent + R"(","event":"VazadarRollout","host":"devbox.local")" + extra +
           R"(,"payload":{"session_id":")" + session + R"(","replay":false,"rollout":)" + record + "}}";
}

std::string eventMessage(const std::string& payload, const std::string& extra = "") {
    return R"({"type":"event_msg","timestamp":"2026-01-02T03:04:05.678Z","ordinal":120)" + extra + R"(,"payload":)" +
           payload + "}";
}

TEST(RemoteEventDecoderTest, SpoolRecords) {
    const Date now = Date::fromUnix(1'800'000'000);
    auto event = decodeRemoteEvent(
        R"({"v":1,"host":"other-machine","agent":"codex","event":"PreToolUse","payload":{"session_id":"s1","agent_id":"a7","tool_name":"Bash"}})",
        "devbox", now);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, HookEventName("PreToolUse"));
    EXPECT_EQ(event->sessionID, "s1");
    EXPECT_EQ(event->agentID, "a7");
    EXPECT_EQ(event->host, "devbox");
    EXPECT_EQ(event->agent, AgentKind::codex);
    EXPECT_EQ(event->receivedAt, now);
    EXPECT_EQ(event->payload, *JSONValue::decode(R"({"session_id":"s1","agent_id":"a7","tool_name":"Bash"})"));

    struct Case {
        const char* name;
        std::string line;
        std::optional<std::string> event;  // the event name, or refused
        std::optional<std::string> agent = std::nullopt;
    };
    const std::string longAgentID(1025, 'a');
    const Case cases[] = {
        {"claude event from codex", R"({"agent":"codex","event":"Notification","payload":{"session_id":"s"}})", std::nullopt},
        {"claude event from claude", R"({"agent":"claude-code","event":"Notification","payload":{"session_id":"s"}})", "Notification", "claude-code"},
        {"no agent is claude", R"({"event":"Notification","payload":{"session_id":"s"}})", "Notification", "claude-code"},
        {"zcode event", R"({"agent":"zcode","event":"PostToolUseFailure","payload":{"session_id":"s"}})", "PostToolUseFailure", "zcode"},
        {"zcode unknown event", R"({"agent":"zcode","event":"SessionEnd","payload":{"session_id":"s"}})", std::nullopt},
        {"other agent", R"({"agent":"gemini","event":"Stop","payload":{"session_id":"s"}})", std::nullopt},
        {"Unknown takes the payload's name", R"({"event":"Unknown","payload":{"session_id":"s","hook_event_name":"Stop"}})", "Stop"},
        {"Unknown without a name", R"({"event":"Unknown","payload":{"session_id":"s"}})", std::nullopt},
        {"bare hook input", R"({"session_id":"s","hook_event_name":"SessionStart"})", "SessionStart"},
        {"version 2", R"({"v":2,"event":"Stop","payload":{"session_id":"s"}})", std::nullopt},
        {"version as text", R"({"v":"1","event":"Stop","payload":{"session_id":"s"}})", std::nullopt},
        {"payload not an object", R"({"event":"Stop","payload":[1]})", std::nullopt},
        {"empty session", R"({"event":"Stop","payload":{"session_id":""}})", std::nullopt},
        {"long session", R"({"event":"Stop","payload":{"session_id":")" + std::string(1025, 's') + R"("}})", std::nullopt},
        {"long name", R"({"event":")" + std::string(65, 'E') + R"(","payload":{"session_id":"s"}})", std::nullopt},
        {"long agent id", R"({"event":"Stop","payload":{"session_id":"s","agent_id":")" + longAgentID + R"("}})", std::nullopt},
        {"not JSON", "{\"event\":", std::nullopt},
        {"array", "[1]", std::nullopt},
    };
    for (const auto& c : cases) {
        auto decoded = decodeRemoteEvent(c.line, "devbox", now);
        EXPECT_EQ(decoded ? std::optional(decoded->name.rawValue) : std::nullopt, c.event) << c.name;
        if (decoded && c.agent) {
            EXPECT_EQ(decoded->agent.rawValue, *c.agent) << c.name;
        }
    }
    auto emptyAgent = decodeRemoteEvent(R"({"event":"Stop","payload":{"session_id":"s","agent_id":""}})", "devbox", now);
    ASSERT_TRUE(emptyAgent);
    EXPECT_EQ(emptyAgent->agentID, std::nullopt);
    std::string huge = R"({"event":"Stop","payload":{"session_id":"s","x":")" + std::string(2 * 1024 * 1024, 'x') + "\"}}";
    EXPECT_FALSE(decodeRemoteEvent(huge, "devbox", now));
}

TEST(RemoteEventDecoderTest, RolloutEnvelopesHaveTheReaderProgramsShape) {
    const Date now = Date::fromUnix(1'800'000'000);
    const std::string meta =
        R"({"type":"session_meta","ordinal":0,"timestamp":"2026-01-02T03:04:05Z","payload":{"id":")" + session +
        R"(","cwd":"/w","source":"cli","cli_version":"0.5"}})";
    const std::string text1500(1500, 't');
    std::string parts33;
    for (int i = 0; i < 33; ++i) parts33 += std::string(i ? "," : "") + R"({"text":"x"})";
    struct Case {
        const char* name;
        std::string line;
        bool accepted;
    };
    const Case cases[] = {
        {"session meta", rollout(meta), true},
        {"from claude", rollout(meta, "", "claude-code"), false},
        {"sixth member", rollout(meta, R"(,"extra":1)"), false},
        {"meta of another session",
         rollout(R"({"type":"session_meta","payload":{"id":"other","source":"cli"}})"), false},
        {"meta without source", rollout(R"({"type":"session_meta","payload":{"id":")" + session + R"("}})"), false},
        {"turn context", rollout(R"({"type":"turn_context","payload":{"cwd":"/w","model":"gpt-5"}})"), true},
        {"turn context extra member", rollout(R"({"type":"turn_context","payload":{"approval":"x"}})"), false},
        {"task started", rollout(eventMessage(R"({"type":"task_started","turn_id":"t"})")), true},
        {"task complete", rollout(eventMessage(R"({"type":"task_complete","turn_id":"t","last_agent_message":"ok","error":"Overloaded"})")), true},
        {"turn aborted", rollout(eventMessage(R"({"type":"turn_aborted","reason":"interrupted"})")), true},
        {"other event", rollout(eventMessage(R"({"type":"token_count"})")), false},
        {"agent message", rollout(eventMessage(R"({"type":"item_completed","item":{"type":"AgentMessage","id":"i","content":[{"text":"hi"}]}})")), true},
        {"agent message without id", rollout(eventMessage(R"({"type":"item_completed","item":{"type":"AgentMessage","content":[{"text":"hi"}]}})")), false},
        {"33 parts", rollout(eventMessage(R"({"type":"item_completed","item":{"type":"AgentMessage","id":"i","content":[)" + parts33 + "]}}")), false},
        {"two texts of 1500", rollout(eventMessage(R"({"type":"item_completed","item":{"type":"AgentMessage","id":"i","content":[{"text":")" + text1500 + R"("},{"text":")" + text1500 + R"("}]}})")), false},
        {"fractional ordinal", rollout(eventMessage(R"({"type":"task_started"})", R"(,"ordinal":1.5)")), false},
        {"negative ordinal", rollout(eventMessage(R"({"type":"task_started"})", R"(,"ordinal":-1)")), false},
        {"ordinal 2^53", rollout(eventMessage(R"({"type":"task_started"})", R"(,"ordinal":9007199254740992)")), false},
        {"largest ordinal", rollout(eventMessage(R"({"type":"task_started"})", R"(,"ordinal":9007199254740991)")), true},
        {"time without fraction",
         rollout(R"({"type":"turn_context","timestamp":"2026-01-02T03:04:05Z","payload":{}})"), true},
        {"time with offset",
         rollout(R"({"type":"turn_context","timestamp":"2026-01-02T03:04:05.1+02:00","payload":{}})"), true},
        {"time with a space",
         rollout(R"({"type":"turn_context","timestamp":"2026-01-02 03:04:05Z","payload":{}})"), false},
        {"replay not a flag",
         R"({"v":1,"agent":"codex","event":"VazadarRollout","payload":{"session_id":")" + session +
             R"(","replay":1,"rollout":{"type":"turn_context","payload":{}}}})",
         false},
        {"no version",
         R"({"agent":"codex","event":"VazadarRollout","payload":{"session_id":")" + session +
             R"(","rollout":{"type":"turn_context","payload":{}}}})",
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeRemoteEvent(c.line, "devbox", now).has_value(), c.accepted) << c.name;

    std::string tooLong = rollout(R"({"type":"turn_context","payload":{"cwd":")" + std::string(4097, 'c') + R"("}})");
    EXPECT_FALSE(decodeRemoteEvent(tooLong, "devbox", now));  // cwd past 4,096 bytes
    std::string message(2045, 'm');
    std::string big = rollout(eventMessage(R"({"type":"task_complete","last_agent_message":")" + message + R"("})"));
    // An envelope of allowed members at their sizes, then grown past 16,384 bytes.
    std::string grown = R"({"v":1,"agent":"codex","event":"VazadarRollout","payload":{"session_id":")" + session +
                        R"(","cwd":")" + std::string(4096, 'c') + R"(","rollout":{"type":"event_msg","payload":{"type":"item_completed","turn_id":")" +
                        std::string(1024, 't') + R"(","item":{"type":"AgentMessage","id":")" + std::string(1024, 'i') +
                        R"(","content":[{"text":")" + message + R"("}]}}}}})";
    EXPECT_TRUE(decodeRemoteEvent(big, "devbox", now));
    EXPECT_LT(grown.size(), 16384u);
    EXPECT_TRUE(decodeRemoteEvent(grown, "devbox", now));
    std::string over = grown;
    over.insert(over.size() - 1, std::string(16385 - grown.size(), ' '));  // white space only
    EXPECT_GT(over.size(), 16384u);
    EXPECT_FALSE(decodeRemoteEvent(over, "devbox", now));
}

}  // namespace
