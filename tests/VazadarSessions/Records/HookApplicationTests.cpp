#include <gtest/gtest.h>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {
namespace {

const Date t0{800000000};
const char* workspaceUUID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

HookEvent ev(const char* name, const std::string& json = "{}", double at = 0,
             std::optional<std::string> agentID = std::nullopt) {
    auto payload = JSONValue::decode(json);
    EXPECT_TRUE(payload.has_value()) << json;
    return HookEvent{name, "s1", std::move(agentID), "local", "claude-code", t0.addingTimeInterval(at),
                     payload.value_or(JSONValue())};
}

SessionRecord fresh() { return SessionRecord(SessionKey{"claude-code", "local", "s1"}, t0); }

TEST(HookApplicationTest, CommonFieldsAndTimes) {
    SessionRecord r = fresh();
    r.apply(ev("Notification", R"({"cwd":"/w","session_title":"  My title \n","vazadar_host_pid":2,
        "vazadar_cmux":{"workspace":")" + std::string(workspaceUUID) + R"(","panel":"bad"},
        "parent_session_id":"parent","agent_description":"Explore\u202e files"})", 10));
    EXPECT_TRUE(r.receivesHooks);
    EXPECT_EQ(r.lastHookAt, t0.addingTimeInterval(10));
    EXPECT_EQ(r.lastEventAt, t0.addingTimeInterval(10));
    EXPECT_EQ(r.cwd, "/w");
    EXPECT_EQ(r.hookTitle, "My title");
    EXPECT_EQ(r.hookHostPID, 2);
    EXPECT_EQ(r.cmuxWorkspaceID, workspaceUUID);
    EXPECT_FALSE(r.cmuxPanelID);
    EXPECT_EQ(r.parentSessionID, "parent");
    EXPECT_EQ(r.helperName, "Explore files");
    EXPECT_FALSE(r.anyActivityAt);  // a notification is not tool activity

    // An earlier receive time moves lastHookAt back but never lastEventAt.
    r.apply(ev("Notification", R"({"cwd":""})", 5));
    EXPECT_EQ(r.lastHookAt, t0.addingTimeInterval(5));
    EXPECT_EQ(r.lastEventAt, t0.addingTimeInterval(10));
    EXPECT_EQ(r.cwd, "/w");

    for (auto [value, stored] : std::vector<std::pair<std::string, std::optional<int32_t>>>{
             {"1", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt}, {"4294967296", std::nullopt},
             {"2147483647", 2147483647}, {"77.9", 77}, {"\"77\"", std::nullopt}}) {
        SessionRecord x = fresh();
        x.apply(ev("Notification", R"({"vazadar_host_pid":)" + value + "}"));
        EXPECT_EQ(x.hookHostPID, stored) << value;
    }
}

TEST(HookApplicationTest, SubagentEventsTouchOnlyCommonParentFields) {
    SessionRecord r = fresh();
    r.apply(ev("PreToolUse", R"({"cwd":"/sub","session_title":"T","vazadar_host_pid":99,"parent_session_id":"p",
        "agent_description":"helper","tool_name":"Bash","tool_use_id":"u1"})", 3, "agent-1"));
    EXPECT_EQ(r.cwd, "/sub");
    EXPECT_EQ(r.lastHookAt, t0.addingTimeInterval(3));
    EXPECT_TRUE(r.receivesHooks);
    EXPECT_EQ(r.anyActivityAt, t0.addingTimeInterval(3));
    EXPECT_FALSE(r.hookTitle);
    EXPECT_FALSE(r.hookHostPID);
    EXPECT_FALSE(r.parentSessionID);
    EXPECT_FALSE(r.helperName);
    EXPECT_FALSE(r.turnOpen);
    EXPECT_TRUE(r.openTools.empty());
    ASSERT_TRUE(r.subagents.contains("agent-1"));
    EXPECT_EQ(r.subagents["agent-1"].openTools.size(), 1u);
}

TEST(HookApplicationTest, SessionStartAndCompaction) {
    SessionRecord r = fresh();
    r.apply(ev("UserPromptSubmit", "{}", 1));
    r.apply(ev("PreToolUse", R"({"tool_name":"Bash","tool_use_id":"u"})", 2));
    r.apply(ev("PermissionRequest", R"({"tool_name":"Bash"})", 3));
    r.apply(ev("PreCompact", "{}", 4));
    EXPECT_EQ(r.compactingSince, t0.addingTimeInterval(4));
    r.apply(ev("SessionStart", R"({"source":"compact","model":"opus"})", 5));
    EXPECT_TRUE(r.turnOpen);
    EXPECT_EQ(r.openTools.size(), 1u);
    EXPECT_TRUE(r.permission);
    EXPECT_FALSE(r.compactingSince);
    EXPECT_EQ(r.model, "opus");
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(3));

    r.errorDetail = "boom";
    r.apply(ev("SessionStart", R"({"source":"startup","model":""})", 6));
    EXPECT_FALSE(r.turnOpen);
    EXPECT_TRUE(r.openTools.empty());
    EXPECT_FALSE(r.permission);
    EXPECT_FALSE(r.errorDetail);
    EXPECT_TRUE(r.sawSessionStart);
    EXPECT_EQ(r.model, "opus");
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(6));
}

TEST(HookApplicationTest, ToolsOpenAndClose) {
    SessionRecord r = fresh();
    r.apply(ev("PreToolUse", R"({"tool_name":"Read","tool_use_id":"x","tool_label":"a"})", 1));
    r.apply(ev("PreToolUse", R"({"tool_name":"Bash"})", 2));
    r.apply(ev("PreToolUse", R"({"tool_name":"Read","tool_use_id":"x","tool_label":"b","tool_question":"q"})", 3));
    ASSERT_EQ(r.openTools.size(), 2u);
    EXPECT_EQ(r.openTools[0].id, "Bash@" + secondsText(t0.addingTimeInterval(2)));
    EXPECT_EQ(r.openTools[0].label, "Bash");
    EXPECT_EQ(r.openTools[1], (OpenTool{"x", "Read", "b", "q"}));
    EXPECT_TRUE(r.turnOpen);
    EXPECT_EQ(r.anyActivityAt, t0.addingTimeInterval(3));

    SessionRecord bare = fresh();
    bare.apply(ev("PreToolUse", "{}", 7));
    ASSERT_EQ(bare.openTools.size(), 1u);
    EXPECT_EQ(bare.openTools[0].name, "Tool");
    EXPECT_EQ(bare.openTools[0].id, "Tool@800000007.0");

    // PostToolUse for an interactive tool clears the question; a shell failure keeps it.
    r.question = PendingDecision{"q", t0};
    r.permission = PendingDecision{"p", t0};
    r.apply(ev("PostToolUseFailure", R"({"tool_name":"Bash"})", 4));
    EXPECT_TRUE(r.question);
    EXPECT_FALSE(r.permission);
    EXPECT_TRUE(r.turnOpen);
    r.apply(ev("PostToolUse", R"({"tool_name":"AskUserQuestion","tool_use_id":"none"})", 5));
    EXPECT_FALSE(r.question);
    EXPECT_EQ(r.openTools.size(), 1u);  // nothing named AskUserQuestion was open

    r.question = PendingDecision{"q", t0};
    r.apply(ev("PostToolUseFailure", R"({"tool_name":"Bash","is_interrupt":true})", 6));
    EXPECT_FALSE(r.turnOpen);
    EXPECT_TRUE(r.openTools.empty());
    EXPECT_FALSE(r.question);  // the interrupt cleared the turn

    r.apply(ev("PreToolUse", R"({"tool_name":"Bash"})", 7));
    r.permission = PendingDecision{"p", t0};
    r.apply(ev("PostToolBatch", "{}", 8));
    EXPECT_TRUE(r.openTools.empty());
    EXPECT_FALSE(r.permission);
    EXPECT_TRUE(r.turnOpen);
}

TEST(HookApplicationTest, PermissionsQuestionsAndNotifications) {
    SessionRecord r = fresh();
    r.apply(ev("PermissionRequest", R"({"tool_name":"Bash","tool_label":"Bash ls","request_text":"ls -la",
        "request_shortened":true})", 1));
    ASSERT_TRUE(r.permission);
    EXPECT_EQ(*r.permission, (PendingDecision{"Bash ls", t0.addingTimeInterval(1), "ls -la", true, std::nullopt}));
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(1));
    r.apply(ev("PermissionRequest", R"({"tool_name":"Edit","request_shortened":"yes"})", 2));
    EXPECT_EQ(*r.permission, (PendingDecision{"Edit", t0.addingTimeInterval(2)}));
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(1));  // replaced, not new

    r.apply(ev("PermissionRequest", R"({"tool_name":"AskUserQuestion","tool_label":"Ask"})", 3));
    EXPECT_EQ(r.question->label, "Ask");
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(3));

    // A permission prompt notification while a question waits changes nothing.
    SessionRecord n = fresh();
    n.question = PendingDecision{"q", t0};
    n.apply(ev("Notification", R"({"notification_type":"permission_prompt","message":"Allow?"})", 1));
    EXPECT_FALSE(n.permission);
    n.question.reset();
    n.openTools = {OpenTool{"1", "AskUserQuestion", "Ask"}};
    n.apply(ev("Notification", R"({"notification_type":"permission_prompt","message":"Allow?"})", 1));
    EXPECT_FALSE(n.permission);
    n.openTools.clear();
    n.apply(ev("Notification", R"({"notification_type":"worker_permission_prompt","message":"Allow?"})", 2));
    EXPECT_EQ(n.permission->label, "Allow?");
    n.apply(ev("Notification", R"({"notification_type":"agent_needs_input","message":""})", 3));
    ASSERT_TRUE(n.question);
    EXPECT_FALSE(n.question->label);
    n.apply(ev("Notification", R"({"message":"no type"})", 4));
    EXPECT_EQ(n.turnActivityAt, t0.addingTimeInterval(3));

    SessionRecord e = fresh();
    e.apply(ev("Elicitation", R"({"mcp_server_name":"github"})", 1));
    EXPECT_EQ(e.question->label, "github");
}

TEST(HookApplicationTest, StopAndFailure) {
    SessionRecord r = fresh();
    r.apply(ev("UserPromptSubmit", "{}", 1));
    SubagentInfo old(t0), recent(t0.addingTimeInterval(100));
    r.subagents = {{"old", old}, {"recent", recent}};
    r.apply(ev("Stop", R"({"last_assistant_message":"All done","prompt_id":"p7"})", 150));
    EXPECT_FALSE(r.turnOpen);
    EXPECT_EQ(r.doneAt, t0.addingTimeInterval(150));
    EXPECT_EQ(r.lastStopAt, t0.addingTimeInterval(150));
    EXPECT_EQ(r.message, "All done");
    EXPECT_EQ(r.messageID, "stop:p7");
    EXPECT_FALSE(r.subagents.contains("old"));
    EXPECT_TRUE(r.subagents.contains("recent"));

    SessionRecord keep = fresh();
    keep.subagents = {{"old", old}};
    keep.apply(ev("Stop", R"({"background_task_count":2,"last_assistant_message":"x"})", 500));
    EXPECT_TRUE(keep.subagents.contains("old"));
    EXPECT_EQ(keep.messageID, "stop:800000500.0");
    keep.apply(ev("Stop", R"({"background_task_count":0})", 501));
    EXPECT_TRUE(keep.subagents.empty());

    SessionRecord f = fresh();
    f.doneAt = t0;
    f.apply(ev("StopFailure", R"({"error":""})", 2));
    EXPECT_EQ(f.errorDetail, "error");
    EXPECT_FALSE(f.doneAt);
    EXPECT_EQ(f.lastStopAt, t0.addingTimeInterval(2));
    f.apply(ev("StopFailure", R"({"error_details":"overloaded"})", 3));
    EXPECT_EQ(f.errorDetail, "overloaded");
    f.apply(ev("UserPromptSubmit", "{}", 4));
    EXPECT_FALSE(f.errorDetail);

    SessionRecord end = fresh();
    end.apply(ev("SessionEnd"));
    EXPECT_TRUE(end.ended);
    end.apply(ev("MessageDisplay", R"({"delta":"Hi","message_id":"m"})", 9));
    EXPECT_EQ(end.message, "Hi");
    EXPECT_EQ(end.anyActivityAt, t0.addingTimeInterval(9));
}

TEST(SubagentTrackingTest, PermissionFromASubagentRaisesTheParents) {
    SessionRecord r = fresh();
    r.apply(ev("SubagentStart", R"({"agent_type":"Explore"})", 1, "a1"));
    r.apply(ev("PermissionRequest", R"({"tool_name":"Bash","tool_label":"rm"})", 5, "a1"));
    ASSERT_TRUE(r.permission);
    EXPECT_EQ(r.permission->agentID, "a1");
    EXPECT_EQ(r.permission->label, "rm");
    EXPECT_EQ(r.subagents["a1"].lastSeen, t0.addingTimeInterval(1));
    EXPECT_EQ(r.subagentActivity("a1"), SessionActivity::waitingPermission);

    // A notification that changes nothing keeps the permission's owner.
    r.apply(ev("Notification", R"({"notification_type":"permission_prompt","message":"x"})", 6, "a2"));
    EXPECT_EQ(r.permission->agentID, "a1");

    // The same subagent's tool use clears only its own permission.
    r.apply(ev("PostToolUseFailure", R"({"tool_name":"Bash"})", 7, "a2"));
    EXPECT_TRUE(r.permission);
    r.question = PendingDecision{"q", t0, std::nullopt, std::nullopt, "a1"};
    r.apply(ev("PostToolUseFailure", R"({"tool_name":"Bash"})", 8, "a1"));
    EXPECT_FALSE(r.permission);
    EXPECT_TRUE(r.question);
    r.apply(ev("PostToolUseFailure", R"({"tool_name":"AskUserQuestion"})", 9, "a1"));
    EXPECT_FALSE(r.question);
}

TEST(SubagentTrackingTest, ToolsMessagesStopAndRestart) {
    SessionRecord r = fresh();
    r.apply(ev("PreToolUse", R"({"tool_name":"Bash"})", 1, "a"));
    r.apply(ev("PreToolUse", R"({"tool_name":"Bash","tool_use_id":"u"})", 2, "a"));
    r.apply(ev("PreToolUse", R"({"tool_name":"Bash","tool_use_id":"u"})", 3, "a"));
    r.apply(ev("PreToolUse", R"({"tool_name":"Read","tool_use_id":"r"})", 4, "a"));
    auto& tools = r.subagents["a"].openTools;
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].id, "Bash@800000001.0");
    r.apply(ev("PostToolUse", R"({"tool_name":"Bash","tool_use_id":"nomatch"})", 5, "a"));
    ASSERT_EQ(r.subagents["a"].openTools.size(), 2u);
    EXPECT_EQ(r.subagents["a"].openTools[0].id, "Bash@800000001.0");  // the newest Bash went

    r.apply(ev("MessageDisplay", R"({"delta":"Hel","index":0})", 6, "a"));
    r.apply(ev("MessageDisplay", R"({"delta":"lo","index":1})", 7, "a"));
    EXPECT_EQ(r.subagents["a"].latestText, "Hello");
    r.apply(ev("MessageDisplay", R"({"delta":"New","index":0})", 8, "a"));
    EXPECT_EQ(r.subagents["a"].latestText, "New");
    EXPECT_EQ(r.subagents["a"].lastMessageAt, t0.addingTimeInterval(8));
    EXPECT_FALSE(r.message);  // the parent's message is untouched

    r.apply(ev("SubagentStop", R"({"agent_type":"Explore","last_assistant_message":"Found it"})", 10, "a"));
    EXPECT_EQ(r.subagents["a"].doneAt, t0.addingTimeInterval(10));
    EXPECT_TRUE(r.subagents["a"].openTools.empty());
    EXPECT_EQ(r.subagents["a"].latestText, "Found it");
    r.apply(ev("SubagentStop", "{}", 12, "a"));
    EXPECT_EQ(r.subagents["a"].doneAt, t0.addingTimeInterval(10));  // the first stop time stays
    EXPECT_EQ(r.subagents["a"].lastSeen, t0.addingTimeInterval(12));

    r.apply(ev("PreToolUse", R"({"tool_name":"Bash"})", 13, "a"));  // ignored while done
    EXPECT_TRUE(r.subagents["a"].openTools.empty());
    EXPECT_EQ(r.subagents["a"].lastSeen, t0.addingTimeInterval(12));

    r.apply(ev("SubagentStart", R"({"agent_type":"workflow-subagent"})", 20, "a"));
    const SubagentInfo& restarted = r.subagents["a"];
    EXPECT_FALSE(restarted.doneAt);
    EXPECT_EQ(restarted.startedAt, t0.addingTimeInterval(20));
    EXPECT_EQ(restarted.lastSeen, t0.addingTimeInterval(20));
    EXPECT_EQ(restarted.lifecycleNotBefore, t0.addingTimeInterval(20));
    EXPECT_FALSE(restarted.latestText);
    EXPECT_TRUE(restarted.isWorkflow);

    // An unknown subagent's stop creates it as done.
    r.apply(ev("SubagentStop", "{}", 30, "b"));
    EXPECT_EQ(r.subagents["b"].doneAt, t0.addingTimeInterval(30));
}

TEST(SubagentTrackingTest, MarkFinished) {
    SessionRecord r = fresh();
    r.markSubagentFinished("ghost", t0);
    EXPECT_TRUE(r.subagents.empty());
    r.apply(ev("PreToolUse", R"({"tool_name":"Bash"})", 1, "a"));
    r.subagents["a"].hasRunningEvidence = true;
    r.permission = PendingDecision{"p", t0, std::nullopt, std::nullopt, "a"};
    r.question = PendingDecision{"q", t0, std::nullopt, std::nullopt, "a"};
    r.markSubagentFinished("a", t0.addingTimeInterval(5));
    EXPECT_EQ(r.subagents["a"].doneAt, t0.addingTimeInterval(5));
    EXPECT_FALSE(r.subagents["a"].hasRunningEvidence);
    EXPECT_TRUE(r.subagents["a"].openTools.empty());
    EXPECT_FALSE(r.permission);
    EXPECT_FALSE(r.question);
    r.markSubagentFinished("a", t0.addingTimeInterval(9));
    EXPECT_EQ(r.subagents["a"].doneAt, t0.addingTimeInterval(5));
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(HookApplicationTest, NamesWithoutARowChangeOnlyTheCommonFields) {
    for (const char* name : {"SubagentStop", "Interrupt", "VazadarPing", "CustomEvent", "SubagentStart"}) {
        SessionRecord r = fresh();
        r.turnOpen = true;
        r.permission = PendingDecision{"p", t0};
        r.apply(ev(name, R"({"session_title":"T"})", 4));
        EXPECT_TRUE(r.turnOpen) << name;
        EXPECT_TRUE(r.permission) << name;
        EXPECT_EQ(r.hookTitle, "T") << name;
        EXPECT_EQ(r.lastHookAt, t0.addingTimeInterval(4)) << name;
        bool toolish = std::string(name).starts_with("Subagent");
        EXPECT_EQ(r.anyActivityAt.has_value(), toolish) << name;
        EXPECT_FALSE(r.turnActivityAt) << name;
    }
}

}  // namespace
}  // namespace vazadar
