#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"

namespace vazadar {
namespace {

const Date t0{800000000};
const SessionTimings timings{1.5, 180, 60, 900, 7200, 43200, 1800};

JSONValue json(const std::string& text) {
    auto value = JSONValue::decode(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(JSONValue());
}

std::string sanitized(const std::string& body) {
    auto out = parseCodexRolloutLine(json(body)).sortedJSONData();
    return out ? *out : "encode failed";
}

TEST(RolloutSanitiserTest, KeepsOnlyListedMembers) {
    EXPECT_EQ(sanitized(R"({"session_id":"s","extra":1,"replay":true,"session_title":"T","model":5,
        "rollout":{"type":"turn_context","timestamp":"2025-01-02T03:04:05.678Z","ordinal":9007199254740991,"junk":1,
        "payload":{"cwd":"/w","model":"gpt","secret":"x"}}})"),
              R"({"replay":true,"rollout":{"ordinal":9007199254740991,"payload":{"cwd":"/w","model":"gpt"},)"
              R"("timestamp":"2025-01-02T03:04:05.678Z","type":"turn_context"},"session_id":"s","session_title":"T"})");

    EXPECT_EQ(sanitized(R"({"session_id":"s","rollout":{"type":"session_meta","payload":
        {"id":"s","source":"cli","originator":"codex-tui","instructions":"long"}}})"),
              R"({"rollout":{"payload":{"id":"s","originator":"codex-tui","source":"cli"},"type":"session_meta"},"session_id":"s"})");

    EXPECT_EQ(sanitized(R"({"session_id":"s","rollout":{"type":"event_msg","payload":
        {"type":"task_complete","turn_id":"t1","error":{"codex_error_info":"context_window_exceeded","x":1},"info":2}}})"),
              R"({"rollout":{"payload":{"error":{"codex_error_info":"context_window_exceeded"},"turn_id":"t1",)"
              R"("type":"task_complete"},"type":"event_msg"},"session_id":"s"})");
}

TEST(RolloutSanitiserTest, Refusals) {
    auto refused = [](const std::string& body) { return sanitized(body) == "{}"; };
    std::string ok = R"({"session_id":"s","rollout":{"type":"turn_context","payload":{}}})";
    EXPECT_FALSE(refused(ok));
    EXPECT_TRUE(refused(R"({"session_id":"","rollout":{"type":"turn_context","payload":{}}})"));
    EXPECT_TRUE(refused(R"({"session_id":")" + std::string(1025, 'a') + R"(","rollout":{"type":"turn_context","payload":{}}})"));
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"turn_context"}})"));
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"response_item","payload":{}}})"));
    EXPECT_TRUE(refused(R"({"session_id":"s","replay":"yes","rollout":{"type":"turn_context","payload":{}}})"));
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"session_meta","payload":{"id":"s","source":"exec2"}}})"));
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"session_meta","payload":{"id":"other","source":"cli"}}})"));
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"event_msg","payload":{"type":"token_count"}}})"));
    for (std::string ordinal : {"1.5", "-1", "9007199254740992", "\"3\""})
        EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"turn_context","payload":{},"ordinal":)" + ordinal + "}}"))
            << ordinal;
    std::string longStamp = "2025-01-02T03:04:05.678Z" + std::string(41, ' ');
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"turn_context","payload":{},"timestamp":")" + longStamp + "\"}}"));
    EXPECT_TRUE(refused(R"({"session_id":"s","rollout":{"type":"turn_context","payload":{},"timestamp":"2025-13-02T03:04:05.678Z"}})"));

    auto item = [](int parts) {
        std::string content;
        for (int i = 0; i < parts; ++i) content += std::string(i ? "," : "") + (i == 1 ? R"({"n":1})" : R"({"text":"a"})");
        return R"({"session_id":"s","rollout":{"type":"event_msg","payload":{"type":"item_completed",
            "item":{"type":"AgentMessage","id":"m","content":[)" + content + "]}}}}";
    };
    EXPECT_TRUE(refused(item(33)));
    EXPECT_EQ(sanitized(item(32)).find(R"("text":")" + std::string(31, 'a') + "\""), sanitized(item(32)).find("\"text\""));
    EXPECT_NE(sanitized(item(32)).find(std::string(31, 'a')), std::string::npos);
}

TEST(JSONPlainTextTest, Forms) {
    EXPECT_EQ(jsonPlainText(json(R"({"b":["x","y"],"a":true})")), "a:\ntrue\n\nb:\nx\n\ny");
    EXPECT_EQ(jsonPlainText(json("12.5")), "12.5");
    EXPECT_EQ(jsonPlainText(json("null")), "null");
    EXPECT_EQ(jsonPlainText(json(R"("plain")")), "plain");
    EXPECT_EQ(jsonPlainText(JSONValue(std::nan(""))), "");
}

TEST(CodexRolloutRecordTest, TimestampsAndDecoding) {
    EXPECT_EQ(parseCodexTimestamp("2023-11-14T22:13:20.500Z"), Date::fromUnix(1700000000.5));
    EXPECT_EQ(parseCodexTimestamp("2025-02-31T10:00:00.000Z"), parseCodexTimestamp("2025-03-03T10:00:00.000Z"));
    EXPECT_FALSE(parseCodexTimestamp("2025-13-01T10:00:00.000Z"));
    // Other internet date-time forms: no fraction, or a zone offset.
    EXPECT_EQ(parseCodexTimestamp("2025-01-01T10:00:00Z"), Date::fromUnix(1735725600));
    EXPECT_EQ(parseCodexTimestamp("2025-01-01T12:00:00.250+02:00"), Date::fromUnix(1735725600.25));
    EXPECT_FALSE(parseCodexTimestamp("2025-02-30T10:00:00Z"));
    EXPECT_FALSE(parseCodexTimestamp("2025-01-01 10:00:00Z"));

    auto record = CodexRolloutRecord::fromObject(json(R"({"timestamp":"2023-11-14T22:13:20.000Z","ordinal":4,
        "type":"event_msg","payload":{"type":"task_complete","turn_id":"t","last_agent_message":"bye","error":null}})"));
    EXPECT_EQ(record.timestamp, Date::fromUnix(1700000000));
    EXPECT_EQ(record.ordinal, 4);
    EXPECT_EQ(record.event, CodexRolloutEvent(CodexRolloutEvents::TaskComplete{"t", "bye", std::nullopt}));

    auto meta = CodexRolloutRecord::fromObject(json(R"({"type":"session_meta","payload":{"id":"s","source":" cli ",
        "thread_source":"subagent"}})"));
    ASSERT_TRUE(std::holds_alternative<CodexRolloutEvents::SessionMeta>(meta.event));
    EXPECT_EQ(std::get<CodexRolloutEvents::SessionMeta>(meta.event).meta.kind, CodexThreadKind{});
    auto cliSource = json(R"(" cli ")");
    auto user = CodexThreadKind::fromSource(&cliSource);
    EXPECT_EQ(user, CodexThreadKind{CodexThreadKind::User{"cli"}});
    auto spawned = json(R"({"subagent":{"thread_spawn":{"parent_thread_id":"p"}}})");
    EXPECT_EQ(CodexThreadKind::fromSource(&spawned), CodexThreadKind{CodexThreadKind::Subagent{"p"}});
    auto inString = JSONValue(std::string(R"({"subagent":{"thread_spawn":{}}})"));
    EXPECT_EQ(CodexThreadKind::fromSource(&inString), CodexThreadKind{CodexThreadKind::Subagent{}});
    EXPECT_EQ(CodexRolloutRecord::fromObject(json(R"({"type":"session_meta","payload":{"id":""}})")).event,
              CodexRolloutEvent(CodexRolloutEvents::Activity{}));
    EXPECT_EQ(CodexRolloutRecord::fromObject(json("[1]")), CodexRolloutRecord{});

    auto message = CodexRolloutRecord::fromObject(json(R"({"type":"event_msg","payload":{"type":"item_completed",
        "item":{"type":"AgentMessage","content":[{"text":"a"},{"text":"b"}]}}})"));
    const auto& agent = std::get<CodexRolloutEvents::AgentMessage>(message.event);
    EXPECT_EQ(agent.text, "ab");
    EXPECT_TRUE(agent.id.starts_with("codex:"));
    auto error = CodexRolloutRecord::fromObject(json(R"({"type":"event_msg","payload":{"type":"task_complete",
        "error":{"codex_error_info":{"zeta":1,"alpha":2}}}})"));
    EXPECT_EQ(std::get<CodexRolloutEvents::TaskComplete>(error.event).error, "alpha");
    auto request = CodexRolloutRecord::fromObject(json(R"({"type":"response_item","payload":{"type":"function_call",
        "name":"request_user_input","arguments":"{\"questions\":[\"Go?\"]}"}})"));
    EXPECT_EQ(request.requestText, "questions:\nGo?");
}

HookEvent hook(const char* name, const std::string& payload, double at, const char* agent = "codex") {
    return HookEvent{name, "s1", std::nullopt, "devbox", agent, t0.addingTimeInterval(at), json(payload)};
}

HookEvent rollout(const std::string& rolloutJSON, double at, std::optional<bool> replay) {
    std::string body = R"({"session_id":"s1","rollout":)" + rolloutJSON;
    if (replay) body += std::string(R"(,"replay":)") + (*replay ? "true" : "false");
    body += R"(,"session_title":"Remote title"})";
    return hook("VazadarRollout", body, at);
}

std::string taskComplete(const std::string& turn, const std::string& stamp = "") {
    return R"({"type":"event_msg",)" + (stamp.empty() ? "" : R"("timestamp":")" + stamp + "\",") +
           R"("payload":{"type":"task_complete","turn_id":")" + turn + R"(","last_agent_message":"done"}})";
}

TEST(RemoteCodexSessionTest, LiveAndReplayedTurnEnds) {
    // A live task_complete for another turn than the hooks reported is dropped.
    RemoteCodexSession s("s1", t0);
    s.apply(hook("UserPromptSubmit", R"({"turn_id":"t1"})", 1));
    ASSERT_TRUE(s.thread.turnOpen);
    s.apply(rollout(taskComplete("t2"), 2, false));
    EXPECT_TRUE(s.thread.turnOpen);
    s.apply(rollout(taskComplete("t1"), 3, true));  // a replay with hook coverage is dropped too
    EXPECT_TRUE(s.thread.turnOpen);
    EXPECT_FALSE(s.sawRollout);
    s.apply(rollout(taskComplete("t1"), 4, false));
    EXPECT_FALSE(s.thread.turnOpen);
    EXPECT_EQ(s.thread.doneAt, t0.addingTimeInterval(4));
    EXPECT_TRUE(s.sawRollout);
    EXPECT_EQ(s.thread.dbTitle, "Remote title");

    // Without hooks, a replayed line applies with its own time and may move lastEventAt back.
    RemoteCodexSession r("s1", t0.addingTimeInterval(1000));
    r.apply(rollout(R"({"type":"event_msg","timestamp":"2023-11-14T22:13:20.000Z","payload":{"type":"task_started","turn_id":"a"}})",
                    1000, std::nullopt));
    EXPECT_TRUE(r.thread.turnOpen);
    EXPECT_EQ(r.lastEventAt, Date::fromUnix(1700000000));
    EXPECT_EQ(r.presentedActivity(t0.addingTimeInterval(1000), false, timings, false).activity, SessionActivity::offline);
}

TEST(RemoteCodexSessionTest, LiveTaskStartedForAnotherTurn) {
    RemoteCodexSession s("s1", t0);
    s.apply(hook("UserPromptSubmit", R"({"turn_id":"t1"})", 1));
    std::string started2 = R"({"type":"event_msg","payload":{"type":"task_started","turn_id":"t2"}})";
    s.apply(rollout(started2, 2, false));
    EXPECT_EQ(s.thread.turnID, "t1");  // a turn is open: dropped
    s.apply(hook("Stop", R"({"turn_id":"t1"})", 3));
    s.apply(rollout(started2, 4, false));
    EXPECT_EQ(s.thread.turnID, "t2");
    EXPECT_TRUE(s.thread.turnOpen);
}

TEST(RemoteCodexSessionTest, HooksOfRemoteAgents) {
    RemoteCodexSession s("s1", t0);
    s.apply(hook("SessionStart", R"({"cwd":"/remote","model":"gpt-5","session_title":"T"})", 1));
    EXPECT_TRUE(s.sawStart);
    EXPECT_EQ(s.thread.contextCwd, "/remote");
    EXPECT_EQ(s.thread.dbTitle, "T");
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(30), false, timings, false).activity, SessionActivity::starting);

    // A Stop for a turn never seen, with no turn open, first opens that turn, then closes it.
    s.apply(hook("Stop", R"({"turn_id":"t9","last_assistant_message":"fin"})", 5));
    EXPECT_EQ(s.thread.turns, std::vector<std::string>{"t9"});
    EXPECT_FALSE(s.thread.turnOpen);
    EXPECT_EQ(s.thread.doneAt, t0.addingTimeInterval(5));
    EXPECT_EQ(s.thread.message, "fin");
    EXPECT_TRUE(s.thread.everStarted);
    EXPECT_EQ(s.lastEventAt, t0.addingTimeInterval(5));
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(10), false, timings, false).activity, SessionActivity::done);

    // ZCode's tool failure counts as a tool end.
    RemoteCodexSession z("s1", t0);
    z.apply(hook("UserPromptSubmit", R"({"turn_id":"a"})", 1, "zcode"));
    z.apply(hook("PreToolUse", R"({"turn_id":"a","tool_use_id":"u","tool_name":"Bash"})", 2, "zcode"));
    ASSERT_EQ(z.thread.openTools.size(), 1u);
    z.apply(hook("PostToolUseFailure", R"({"turn_id":"a","tool_use_id":"u"})", 3, "zcode"));
    EXPECT_TRUE(z.thread.openTools.empty());
    EXPECT_TRUE(remoteZCodeHookNames().contains("PostToolUseFailure"));
    EXPECT_FALSE(remoteCodexHookNames().contains("PermissionRequest"));
}

TEST(RemoteCodexSessionTest, PresentationWhileDisconnectedAndStale) {
    RemoteCodexSession s("s1", t0);
    s.apply(hook("UserPromptSubmit", R"({"turn_id":"a"})", 1));
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(2), true, timings, false),
              (DerivedActivity{SessionActivity::offline, std::nullopt, "host disconnected"}));
    s.thread.hookPermission = PendingDecision{"Bash", t0};
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(2), true, timings, true).activity, SessionActivity::waitingPermission);
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(2), false, timings, true).activity, SessionActivity::waitingPermission);
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(902), false, timings, true),
              (DerivedActivity{SessionActivity::offline, std::nullopt, "no recent events"}));
    s.thread.hookPermission.reset();
    EXPECT_EQ(s.presentedActivity(t0.addingTimeInterval(2), false, timings, false).activity, SessionActivity::thinking);
}

}  // namespace
}  // namespace vazadar
