#include <gtest/gtest.h>

#include <functional>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {
namespace {

const SessionTimings timings{1.5, 180, 60, 900, 7200, 43200, 1800};
const Date t0{800000000};

SessionRecord base() {
    SessionRecord r(SessionKey{"claude-code", "local", "session-1"}, t0);
    r.receivesHooks = true;
    return r;
}

OpenTool tool(std::string id, std::string name, std::string label, std::optional<std::string> question = std::nullopt) {
    return OpenTool{std::move(id), std::move(name), std::move(label), std::move(question)};
}

struct Case {
    const char* name;
    std::function<void(SessionRecord&)> setup;
    double at;  // seconds after t0
    DerivedActivity expected;
};

TEST(ActivityRuleTest, OrderedTests) {
    using A = SessionActivity;
    std::vector<Case> cases = {
        {"fresh record is idle", [](SessionRecord&) {}, 1, {A::idle}},
        {"stale local record", [](SessionRecord& r) { r.turnOpen = true; }, 901, {A::offline, {}, "no signal"}},
        {"busy exactly at the limit is not stale", [](SessionRecord& r) { r.turnOpen = true; }, 900, {A::thinking}},
        {"stale disconnected record says host disconnected",
         [](SessionRecord& r) { r.remoteDisconnected = true; }, 8000, {A::offline, {}, "host disconnected"}},
        {"disconnected with a permission still waits",
         [](SessionRecord& r) {
             r.remoteDisconnected = true;
             r.permission = PendingDecision{"Bash ls", t0};
         },
         8000, {A::waitingPermission, {}, "Bash ls"}},
        {"error beats permission",
         [](SessionRecord& r) {
             r.errorDetail = "rate limited";
             r.permission = PendingDecision{"Bash", t0};
         },
         1, {A::error, {}, "rate limited"}},
        {"question", [](SessionRecord& r) { r.question = PendingDecision{"Pick one", t0}; }, 1,
         {A::waitingQuestion, {}, "Pick one"}},
        {"open AskUserQuestion without question text uses its label",
         [](SessionRecord& r) {
             r.openTools = {tool("1", "Bash", "ls"), tool("2", "AskUserQuestion", "Asking")};
         },
         1, {A::waitingQuestion, {}, "Asking"}},
        {"open ExitPlanMode with its question",
         [](SessionRecord& r) { r.openTools = {tool("2", "ExitPlanMode", "Plan", "Approve the plan?")}; }, 1,
         {A::waitingQuestion, {}, "Approve the plan?"}},
        {"request_user_input is an ordinary tool",
         [](SessionRecord& r) { r.openTools = {tool("2", "request_user_input", "Input")}; }, 1,
         {A::tool, "Input", {}, ToolKind::other}},
        {"registry waiting without text", [](SessionRecord& r) { r.registryStatus = "waiting"; }, 1,
         {A::waitingPermission}},
        {"registry waiting for INPUT",
         [](SessionRecord& r) {
             r.registryStatus = "waiting";
             r.registryWaitingFor = "User INPUT";
         },
         1, {A::waitingQuestion, {}, "User INPUT"}},
        {"registry waiting for approval",
         [](SessionRecord& r) {
             r.registryStatus = "waiting";
             r.registryWaitingFor = "approve Bash";
         },
         1, {A::waitingPermission, {}, "approve Bash"}},
        {"background ignores registry waiting",
         [](SessionRecord& r) {
             r.registryStatus = "waiting";
             r.isBackground = true;
             r.backgroundState = "paused";
         },
         1, {A::idle, {}, "paused"}},
        {"disconnected, nothing pending", [](SessionRecord& r) { r.remoteDisconnected = true; }, 1,
         {A::offline, {}, "host disconnected"}},
        {"compaction at the busy limit", [](SessionRecord& r) {
             r.compactingSince = t0;
             r.inRegistry = true;
         }, 900, {A::compacting}},
        {"compaction past the limit falls through", [](SessionRecord& r) {
             r.compactingSince = t0;
             r.inRegistry = true;
         }, 901, {A::idle}},
        {"newest open tool",
         [](SessionRecord& r) { r.openTools = {tool("1", "Read", "a.txt"), tool("2", "Bash", "make")}; }, 1,
         {A::tool, "make", {}, ToolKind::shell}},
        {"main tool with two running subagents",
         [](SessionRecord& r) {
             r.openTools = {tool("1", "Bash", "make")};
             SubagentInfo a(t0), b(t0);
             a.openTools = {tool("x", "Read", "f")};
             r.subagents = {{"a", a}, {"b", b}};
         },
         1, {A::tool, "make", "2 agents", ToolKind::shell}},
        {"main tool with done subagents has no detail",
         [](SessionRecord& r) {
             r.openTools = {tool("1", "Bash", "make")};
             SubagentInfo a(t0);
             a.doneAt = t0;
             r.subagents = {{"a", a}};
         },
         1, {A::tool, "make", {}, ToolKind::shell}},
        {"latest subagent tool",
         [](SessionRecord& r) {
             SubagentInfo a(t0), b(t0.addingTimeInterval(1));
             a.openTools = {tool("x", "Read", "old")};
             b.openTools = {tool("y", "Grep", "new"), tool("z", "WebFetch", "newest")};
             r.subagents = {{"a", a}, {"b", b}};
         },
         2, {A::tool, "newest", "2 agents", ToolKind::web}},
        {"streaming inside the window",
         [](SessionRecord& r) {
             r.message = "Hi";
             r.lastMessageAt = t0;
             r.turnOpen = true;
         },
         1.4, {A::streaming}},
        {"streaming window is strict",
         [](SessionRecord& r) {
             r.message = "Hi";
             r.lastMessageAt = t0;
             r.turnOpen = true;
         },
         1.5, {A::thinking}},
        {"registry busy since the last stop",
         [](SessionRecord& r) {
             r.registryStatus = "busy";
             r.registryStatusAt = t0.addingTimeInterval(5);
             r.lastStopAt = t0;
             r.inRegistry = true;
         },
         10, {A::thinking}},
        {"background running", [](SessionRecord& r) {
             r.isBackground = true;
             r.backgroundState = "running";
         }, 1, {A::thinking}},
        {"done inside the decay", [](SessionRecord& r) { r.doneAt = t0; }, 179, {A::done}},
        {"done decay is strict", [](SessionRecord& r) { r.doneAt = t0; }, 180, {A::idle}},
        {"starting", [](SessionRecord& r) { r.sawSessionStart = true; }, 59, {A::starting}},
        {"starting window is strict", [](SessionRecord& r) { r.sawSessionStart = true; }, 60, {A::idle}},
        {"prompted is never starting", [](SessionRecord& r) {
             r.sawSessionStart = true;
             r.everPrompted = true;
         }, 1, {A::idle}},
    };
    for (const auto& c : cases) {
        SessionRecord r = base();
        c.setup(r);
        EXPECT_EQ(r.deriveActivity(t0.addingTimeInterval(c.at), timings), c.expected) << c.name;
    }
}

TEST(ActivityRuleTest, SubagentActivity) {
    SessionRecord r = base();
    SubagentInfo running(t0), done(t0), busy(t0), asking(t0);
    done.doneAt = t0;
    busy.openTools = {tool("1", "Bash", "x")};
    r.subagents = {{"run", running}, {"done", done}, {"busy", busy}, {"ask", asking}};
    r.permission = PendingDecision{"p", t0, {}, {}, "ghost"};
    r.question = PendingDecision{"q", t0, {}, {}, "ask"};
    EXPECT_EQ(r.subagentActivity("ghost"), std::nullopt);
    EXPECT_EQ(r.subagentActivity("run"), SessionActivity::thinking);
    EXPECT_EQ(r.subagentActivity("done"), SessionActivity::done);
    EXPECT_EQ(r.subagentActivity("busy"), SessionActivity::tool);
    EXPECT_EQ(r.subagentActivity("ask"), SessionActivity::waitingQuestion);
    r.permission->agentID = "run";
    EXPECT_EQ(r.subagentActivity("run"), SessionActivity::waitingPermission);
    EXPECT_EQ(r.runningSubagentCount(), 3);
}

TEST(RecordPresentationTest, Staleness) {
    SessionRecord r = base();
    EXPECT_FALSE(r.isStale(t0.addingTimeInterval(7200), timings));
    EXPECT_TRUE(r.isStale(t0.addingTimeInterval(7201), timings));
    r.inRegistry = true;
    EXPECT_FALSE(r.isStale(t0.addingTimeInterval(86400), timings));
    r.inRegistry = false;
    r.inReconciler = true;
    EXPECT_FALSE(r.isStale(t0.addingTimeInterval(86400), timings));
    r.inReconciler = false;
    SubagentInfo sub(t0);
    sub.openTools = {tool("1", "Bash", "x")};
    r.subagents["a"] = sub;
    EXPECT_FALSE(r.isStale(t0.addingTimeInterval(900), timings));
    EXPECT_TRUE(r.isStale(t0.addingTimeInterval(901), timings));
}

TEST(RecordPresentationTest, Qualifier) {
    SessionRecord remoteCodex(SessionKey{"codex", "devbox", "x"}, t0);
    EXPECT_EQ(remoteCodex.qualifier(t0, true), SessionQualifier::finalTextOnly);
    SessionRecord remoteClaude(SessionKey{"claude-code", "devbox", "x"}, t0);
    EXPECT_EQ(remoteClaude.qualifier(t0, true), std::nullopt);
    remoteClaude.remoteDisconnected = true;
    EXPECT_EQ(remoteClaude.qualifier(t0, true), SessionQualifier::hostDisconnected);

    SessionRecord r(SessionKey{"claude-code", "local", "x"}, t0);
    r.registryStatus = "busy";
    r.registryStatusAt = t0;
    EXPECT_EQ(r.qualifier(t0.addingTimeInterval(2), true), std::nullopt);
    EXPECT_EQ(r.qualifier(t0.addingTimeInterval(3), true), SessionQualifier::hooksNotReceived);
    EXPECT_EQ(r.qualifier(t0.addingTimeInterval(3), false), std::nullopt);
    r.receivesHooks = true;
    r.lastHookAt = t0.addingTimeInterval(-4);
    EXPECT_EQ(r.qualifier(t0.addingTimeInterval(3), true), SessionQualifier::hooksNotReceived);
    r.lastHookAt = t0.addingTimeInterval(-1);
    EXPECT_EQ(r.qualifier(t0.addingTimeInterval(3), true), std::nullopt);
    r.lastHookAt = std::nullopt;
    EXPECT_EQ(r.qualifier(t0.addingTimeInterval(3), true), std::nullopt);  // receives hooks, none timed
}

TEST(RecordPresentationTest, RegistryBusySinceStopAndCounts) {
    SessionRecord r = base();
    r.registryStatus = "busy";
    EXPECT_TRUE(r.registryBusySinceStop());
    r.lastStopAt = t0;
    r.registryStatusAt = t0;
    EXPECT_FALSE(r.registryBusySinceStop());
    r.registryStatusAt = std::nullopt;
    EXPECT_FALSE(r.registryBusySinceStop());
    r.registryStatus = "idle";
    r.registryStatusAt = t0.addingTimeInterval(9);
    EXPECT_FALSE(r.registryBusySinceStop());

    EXPECT_EQ(r.subagentCountText(), std::nullopt);
    r.subagents["a"] = SubagentInfo(t0);
    EXPECT_EQ(r.subagentCountText(), "1 agent");
    r.subagents["b"] = SubagentInfo(t0);
    SubagentInfo done(t0);
    done.doneAt = t0;
    r.subagents["c"] = done;
    EXPECT_EQ(r.subagentCountText(), "2 agents");
}

TEST(RecordPresentationTest, DisplayTitle) {
    SessionRecord r(SessionKey{"claude-code", "local", "abcdefghi"}, t0);
    EXPECT_EQ(r.displayTitle(), "Session abcdef");
    r.cwd = "/";
    EXPECT_EQ(r.displayTitle(), "Session abcdef");
    r.cwd = "/Users/me/project/";
    EXPECT_EQ(r.displayTitle(), "project");
    r.aiTitle = "  ";
    r.hookTitle = "Hook title";
    EXPECT_EQ(r.displayTitle(), "Hook title");
    r.registryName = "  Registry name\n";
    EXPECT_EQ(r.displayTitle(), "Registry name");
    SessionRecord shortID(SessionKey{"codex", "local", "ab"}, t0);
    EXPECT_EQ(shortID.displayTitle(), "Session ab");
}

TEST(RecordPresentationTest, TableQueries) {
    SessionRecord a = base(), b(SessionKey{"codex", "local", "2"}, t0);
    b.isBackground = true;
    EXPECT_FALSE(anyBackgroundClaudeRecord({a, b}));
    a.isBackground = true;
    EXPECT_TRUE(anyBackgroundClaudeRecord({a, b}));
    EXPECT_FALSE(anyBackgroundClaudeRecord({}));
    std::map<SessionKey, SessionRecord> table{{a.key, a}, {b.key, b}};
    table[a.key].forkParentSessionID = "p";
    table[b.key].forkParentSessionID = "p";
    EXPECT_EQ(forkParentSessionIDs(table), (std::vector<std::string>{"p", "p"}));
}

TEST(RecordMessagesTest, DeltasAndFinalText) {
    SessionRecord r = base();
    auto delta = [](std::optional<std::string> id, int index, std::string text) {
        JSONValue::Object o{{"delta", JSONValue(text)}, {"index", JSONValue(index)}};
        if (id) o["message_id"] = JSONValue(*id);
        return JSONValue(o);
    };
    r.applyMessageDelta(delta("m1", 0, "Hel"), t0);
    r.applyMessageDelta(delta("m1", 1, "lo"), t0.addingTimeInterval(1));
    EXPECT_EQ(r.message, "Hello");
    EXPECT_EQ(r.lastMessageAt, t0.addingTimeInterval(1));
    r.applyMessageDelta(delta("m2", 1, "New"), t0.addingTimeInterval(2));
    EXPECT_EQ(r.message, "New");
    EXPECT_EQ(r.messageID, "m2");
    // Without ids each delta gets its own generated id and replaces the message.
    r.applyMessageDelta(delta(std::nullopt, 1, "A"), t0.addingTimeInterval(3));
    r.applyMessageDelta(delta(std::nullopt, 1, "B"), t0.addingTimeInterval(4));
    EXPECT_EQ(r.message, "B");
    EXPECT_EQ(r.messageID, "md:" + secondsText(t0.addingTimeInterval(4)));
    // A delta that is not a string changes nothing.
    r.applyMessageDelta(JSONValue(JSONValue::Object{{"delta", JSONValue(5)}}), t0.addingTimeInterval(9));
    EXPECT_EQ(r.lastMessageAt, t0.addingTimeInterval(4));

    // 3000 bytes of two-byte characters keep a whole-character tail within 2048 bytes.
    std::string big;
    for (int i = 0; i < 1500; ++i) big += "\xC3\xA9";
    r.applyMessageDelta(delta("m3", 0, big), t0);
    ASSERT_TRUE(r.message);
    EXPECT_LE(r.message->size(), 2048u);
    EXPECT_TRUE(r.message->starts_with("\xE2\x80\xA6"));
    EXPECT_EQ(r.message->size(), 3u + 2044u);

    r.message = "Done.";
    r.messageID = "m9";
    r.lastMessageAt = t0;
    r.setFinalMessage("Done.\n", "stop:p", t0.addingTimeInterval(5));
    EXPECT_EQ(r.messageID, "m9");
    r.setFinalMessage("Other", "stop:p", t0.addingTimeInterval(5));
    EXPECT_EQ(r.message, "Other");
    EXPECT_EQ(r.messageID, "stop:p");
    EXPECT_EQ(r.lastMessageAt, t0);
    r.lastMessageAt = std::nullopt;
    r.setFinalMessage("Third", "x", t0.addingTimeInterval(6));
    EXPECT_EQ(r.lastMessageAt, t0.addingTimeInterval(6));
}

TEST(RecordMessagesTest, ToolsAndTurnActivity) {
    SessionRecord r = base();
    r.openTools = {tool("a", "Read", "1"), tool("b", "Read", "2"), tool("c", "Bash", "3"), tool("a", "Read", "4")};
    r.closeOpenTool(std::string("zzz"), std::string("Read"));  // id matches nothing: newest Read
    EXPECT_EQ(r.openTools.size(), 3u);
    EXPECT_EQ(r.openTools.back().label, "3");
    r.closeOpenTool(std::string("a"), std::string("Bash"));  // id matches: every tool with it
    ASSERT_EQ(r.openTools.size(), 2u);
    EXPECT_EQ(r.openTools[0].id, "b");
    r.closeOpenTool(std::nullopt, std::nullopt);
    EXPECT_EQ(r.openTools.size(), 2u);
    r.closeOpenTool(std::nullopt, std::string("Nope"));
    EXPECT_EQ(r.openTools.size(), 2u);

    r.noteTurnActivity(t0.addingTimeInterval(5));
    r.noteTurnActivity(t0.addingTimeInterval(1));
    EXPECT_EQ(r.turnActivityAt, t0.addingTimeInterval(5));
}

TEST(SubagentInfoTest, StopAndRetention) {
    SubagentInfo plain(t0);
    EXPECT_TRUE(plain.survivesStop(t0.addingTimeInterval(60)));
    EXPECT_FALSE(plain.survivesStop(t0.addingTimeInterval(150)));
    SubagentInfo workflow(t0);
    workflow.agentType = "workflow-subagent";
    EXPECT_TRUE(workflow.survivesStop(t0.addingTimeInterval(1000)));
    SubagentInfo withTools(t0);
    withTools.openTools = {tool("1", "Bash", "x")};
    EXPECT_TRUE(withTools.survivesStop(t0.addingTimeInterval(1000)));
    SubagentInfo done(t0);
    done.doneAt = t0;
    EXPECT_TRUE(done.survivesStop(t0.addingTimeInterval(1000)));

    EXPECT_TRUE(done.isRetained(t0.addingTimeInterval(29), timings));
    EXPECT_FALSE(done.isRetained(t0.addingTimeInterval(30), timings));
    EXPECT_TRUE(plain.isRetained(t0.addingTimeInterval(1799), timings));
    EXPECT_FALSE(plain.isRetained(t0.addingTimeInterval(1800), timings));
    plain.hasRunningEvidence = true;
    EXPECT_TRUE(plain.isRetained(t0.addingTimeInterval(1e6), timings));
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {
struct RunningTool {
    std::string name;
};
TEST(RecordPresentationTest, FirstQuestionRunningTool) {
    EXPECT_FALSE(firstQuestionRunningTool(std::vector<RunningTool>{}));
    auto found = firstQuestionRunningTool(std::vector<RunningTool>{{"Bash"}, {"ExitPlanMode"}, {"AskUserQuestion"}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "ExitPlanMode");
    EXPECT_FALSE(firstQuestionRunningTool(std::vector<RunningTool>{{"request_user_input"}}));
}
}  // namespace
}  // namespace vazadar
