// Snapshots of Codex threads: subagent rows of a thread's children and the question a thread
// asks through its own transcript.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexThreadSnapshots.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"

namespace vazadar {
namespace {

const Date now = Date::fromUnix(1750000000);

CodexThreadState thread(const std::string& id, const std::string& source) {
    CodexThreadState t(id, now.addingTimeInterval(-100));
    t.meta = CodexThreadMeta{id, std::nullopt, std::nullopt, CodexThreadKind{CodexThreadKind::User{source}}};
    t.lastRecordAt = now.addingTimeInterval(-10);
    return t;
}

CodexThreadState child(const std::string& id) {
    CodexThreadState t = thread(id, "exec");
    t.meta->kind = CodexThreadKind{CodexThreadKind::Subagent{"p"}};
    return t;
}

TEST(CodexThreadSnapshotsTest, SubagentsOfAThread) {
    auto timings = SessionTrackerEnvironment::defaultTimings();
    auto parent = thread("p", "exec");
    auto working = child("c1");
    working.turnOpen = true;
    auto done = child("c2");
    done.doneAt = now.addingTimeInterval(-29);
    auto old = child("c3");
    old.doneAt = now.addingTimeInterval(-30);
    auto tool = child("c4");
    tool.openTool(CodexOpenTool{"x", "Edit", std::nullopt, {}, std::nullopt, false, false, ToolKind::edit});
    parent.children = {working, done, old, tool};
    auto list = codexSubagentSnapshots(parent, "codex/local/p", CodexEngineStatus::notRunning(), timings, now);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "c1");
    EXPECT_EQ(list[0].activity, SessionActivity::thinking);
    EXPECT_EQ(list[0].activitySince, now.addingTimeInterval(-10));
    EXPECT_EQ(list[0].startedAt, now.addingTimeInterval(-100));
    EXPECT_EQ(list[1].activity, SessionActivity::done);
    EXPECT_EQ(list[1].doneAt, now.addingTimeInterval(-29));
    EXPECT_EQ(list[1].activitySince, now.addingTimeInterval(-29));
    EXPECT_EQ(list[2].toolLabel, "Edit");
    EXPECT_EQ(list[2].toolKind, ToolKind::edit);
    EXPECT_EQ(list[2].parentUID, "codex/local/p");
    // A desktop parent's children are judged by the desktop engine.
    auto desktop = thread("d", "vscode");
    desktop.children = {working};
    EXPECT_EQ(codexSubagentSnapshots(desktop, "u", CodexEngineStatus::notRunning(), timings, now)[0].activity,
              SessionActivity::offline);
}

TEST(CodexThreadSnapshotsTest, QuestionsFromTheTranscript) {
    auto t = thread("q", "exec");
    QuestionSpec spec;
    spec.text = "Deploy?";
    t.openTool(CodexOpenTool{"c", "Question", "Deploy?", {spec}, "questions:\nDeploy?", true, false, ToolKind::other});
    auto info = codexThreadQuestion(t, SessionActivity::waitingQuestion, now);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->requestID);
    EXPECT_EQ(info->questions.size(), 1u);
    EXPECT_EQ(info->requestedAt, now);
    EXPECT_EQ(info->requestText, "questions:\nDeploy?");
    EXPECT_EQ(info->maxAgeSeconds, 600);
    EXPECT_FALSE(codexThreadQuestion(t, SessionActivity::thinking, now));
    t.openTools[0].questions.clear();
    EXPECT_FALSE(codexThreadQuestion(t, SessionActivity::waitingQuestion, now));
}

}  // namespace
}  // namespace vazadar
