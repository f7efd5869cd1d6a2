#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {
namespace {

const Date t0{800000000};
const SessionTimings timings{1.5, 180, 60, 900, 7200, 43200, 1800};

HookEvent hook(const char* name, const std::string& payload, double at = 0) {
    auto value = JSONValue::decode(payload);
    EXPECT_TRUE(value.has_value());
    return HookEvent{name, "th", std::nullopt, "local", "codex", t0.addingTimeInterval(at), value.value_or(JSONValue())};
}

CodexRolloutRecord record(CodexRolloutEvent event, std::optional<int64_t> ordinal = std::nullopt,
                          std::optional<Date> timestamp = std::nullopt) {
    return CodexRolloutRecord{timestamp, ordinal, std::move(event), std::nullopt};
}

TEST(CodexThreadStateTest, HookFolding) {
    CodexThreadState s("th", t0);
    CodexThreadState before = s;
    EXPECT_TRUE(s.applyHook(hook("PermissionRequest", R"({"turn_id":"x"})"), t0));
    EXPECT_EQ(s, before);

    EXPECT_TRUE(s.applyHook(hook("UserPromptSubmit", R"({"turn_id":"t1"})"), t0.addingTimeInterval(1)));
    EXPECT_TRUE(s.applyHook(hook("Stop", R"({"turn_id":"t1"})"), t0.addingTimeInterval(2)));
    EXPECT_TRUE(s.applyHook(hook("UserPromptSubmit", R"({"turn_id":"t2"})"), t0.addingTimeInterval(3)));
    // A hook of the older turn is stale but still refreshes lastHookAt.
    EXPECT_FALSE(s.applyHook(hook("PreToolUse", R"({"turn_id":"t1","tool_use_id":"u"})"), t0.addingTimeInterval(4)));
    EXPECT_EQ(s.lastHookAt, t0.addingTimeInterval(4));

    // PostToolUse before PreToolUse: the late start is ignored.
    EXPECT_TRUE(s.applyHook(hook("PostToolUse", R"({"turn_id":"t2","tool_use_id":"u2"})"), t0.addingTimeInterval(5)));
    EXPECT_EQ(s.finishedToolIDs, std::vector<std::string>{"u2"});
    EXPECT_FALSE(s.applyHook(hook("PreToolUse", R"({"turn_id":"t2","tool_use_id":"u2"})"), t0.addingTimeInterval(6)));
    EXPECT_TRUE(s.openTools.empty());
    EXPECT_TRUE(s.finishedToolIDs.empty());

    EXPECT_TRUE(s.applyHook(hook("PreToolUse", R"({"turn_id":"t2","tool_use_id":"a","tool_name":""})"), t0));
    EXPECT_TRUE(s.applyHook(hook("PreToolUse", R"({"turn_id":"t2","tool_use_id":"b"})"), t0));
    ASSERT_EQ(s.openTools.size(), 2u);
    EXPECT_EQ(s.openTools[0].label, "");
    EXPECT_EQ(s.openTools[1].label, "Tool");

    s.message = "  same text\n";
    s.messageID = "m";
    EXPECT_TRUE(s.applyHook(hook("Stop", R"({"turn_id":"t2","last_assistant_message":"same text"})"), t0.addingTimeInterval(7)));
    EXPECT_EQ(s.messageID, "m");
    EXPECT_EQ(s.closedHookTurn, "t2");
    // A task_started record of the turn the hooks closed does not reopen it.
    EXPECT_TRUE(s.applyRolloutRecord(record(CodexRolloutEvents::TaskStarted{"t2"}), t0.addingTimeInterval(8)));
    EXPECT_FALSE(s.turnOpen);
    EXPECT_TRUE(s.everStarted);
}

TEST(CodexThreadStateTest, RecordFolding) {
    CodexThreadState s("th", t0);
    EXPECT_TRUE(s.applyRolloutRecord(record(CodexRolloutEvents::Activity{}, 5), t0));
    EXPECT_FALSE(s.applyRolloutRecord(record(CodexRolloutEvents::TaskStarted{"x"}, 5), t0));
    EXPECT_FALSE(s.applyRolloutRecord(record(CodexRolloutEvents::TaskStarted{"x"}, 4), t0));
    EXPECT_FALSE(s.turnOpen);

    // A record from the future counts at the time of folding.
    s.applyRolloutRecord(record(CodexRolloutEvents::Activity{}, std::nullopt, t0.addingTimeInterval(100)), t0.addingTimeInterval(1));
    EXPECT_EQ(s.lastRecordAt, t0.addingTimeInterval(1));

    for (int i = 0; i < 17; ++i)
        s.applyRolloutRecord(record(CodexRolloutEvents::ToolStarted{"c" + std::to_string(i), "Running"}), t0);
    ASSERT_EQ(s.openTools.size(), 16u);
    EXPECT_EQ(s.openTools.front().callID, "c1");
    s.applyRolloutRecord(record(CodexRolloutEvents::CommandCompleted{"Shell  ls"}), t0);
    EXPECT_EQ(s.openTools.back().label, "Shell  ls");
    EXPECT_TRUE(s.openTools.back().refinable);
    s.applyRolloutRecord(record(CodexRolloutEvents::ToolFinished{"c16"}), t0);
    EXPECT_EQ(s.openTools.size(), 15u);
}

TEST(CodexThreadStateTest, Presentation) {
    CodexThreadState s("th", t0);
    CodexEngineStatus running{true, std::nullopt};
    EXPECT_EQ(s.presentedActivity(CodexEngineStatus{}, t0, timings, false).statusDetail, "Codex not running");
    s.meta = CodexThreadMeta{"th", std::nullopt, "codex-tui", CodexThreadKind{CodexThreadKind::User{"cli"}}, std::nullopt};
    EXPECT_TRUE(s.isCLISession());
    EXPECT_EQ(s.presentedActivity(running, t0, timings, false).activity, SessionActivity::offline);  // native engine off
    s.nativeEngineRunning = true;
    EXPECT_EQ(s.presentedActivity(running, t0.addingTimeInterval(10), timings, false).activity, SessionActivity::starting);
    s.turnOpen = true;
    s.openTools = {CodexOpenTool{"q", "Question", "Pick?", {}, std::nullopt, true}, CodexOpenTool{"r", "Running"}};
    EXPECT_EQ(s.presentedActivity(running, t0, timings, false),
              (DerivedActivity{SessionActivity::waitingQuestion, std::nullopt, "Pick?"}));
    s.openTools = {CodexOpenTool{"r", "Running", std::nullopt, {}, std::nullopt, false, true, ToolKind::shell}};
    s.subagentCount = 2;
    EXPECT_EQ(s.presentedActivity(running, t0, timings, false),
              (DerivedActivity{SessionActivity::tool, "Running", "2 agents", ToolKind::shell}));
    s.errorDetail = "usage_limit";
    EXPECT_EQ(s.presentedActivity(running, t0, timings, false).activity, SessionActivity::error);
}

}  // namespace
}  // namespace vazadar
