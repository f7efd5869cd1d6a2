#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"
#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using ClaudeTranscript::RestoredSubagent;
using testing::assistantLine;
using testing::setModificationTime;
using testing::TempFolder;
using testing::userTextLine;
using testing::userToolResultLine;
using testing::writeFile;

std::string journalRecord(std::string_view agent, std::string_view type) {
    return R"({"agentId":")" + std::string(agent) + R"(","type":")" + std::string(type) + "\"}\n";
}

class ClaudeSubagentRestorationTest : public ::testing::Test {
protected:
    ClaudeSubagentRestorationTest() {
        config = home.path() / ".claude";
        auto project = config / "projects" / "-home-u-proj";
        writeFile(project / "s1.jsonl", userTextLine("hi"));
        session = project / "s1";
        subagents = session / "subagents";
        std::filesystem::create_directories(subagents);
    }

    std::vector<RestoredSubagent> restore(double window = 1800) {
        return ClaudeTranscriptReader::restoreSubagents("s1", config, Date::fromUnix(now), window);
    }

    std::vector<std::string> ids(const std::vector<RestoredSubagent>& list) {
        std::vector<std::string> out;
        for (const auto& s : list) out.push_back(s.id);
        return out;
    }

    void writeAged(const std::filesystem::path& path, std::string_view content, double ageSeconds) {
        writeFile(path, content);
        setModificationTime(path, now - ageSeconds);
    }

    TempFolder home;
    std::filesystem::path config, session, subagents;
    // Every age is set from this moment, which the reader is handed as now.
    const double now = 1'700'000'000;
};

TEST_F(ClaudeSubagentRestorationTest, NothingWithoutASubagentsFolder) {
    std::filesystem::remove_all(subagents);
    EXPECT_TRUE(restore().empty());
    EXPECT_TRUE(ClaudeTranscriptReader::restoreSubagents("missing", config, Date::fromUnix(now), 1800).empty());
    EXPECT_TRUE(ClaudeTranscriptReader::restoreSubagents("../s1", config, Date::fromUnix(now), 1800).empty());
}

TEST_F(ClaudeSubagentRestorationTest, DirectSubagents) {
    // Finished turn: not restored.
    writeAged(subagents / "agent-done.jsonl", userTextLine("go") + assistantLine("u1", "all done"), 60);
    // Waiting on a tool result without toolEndsTurn, ten minutes ago: restored without a tool.
    writeAged(subagents / "agent-wait.jsonl", assistantLine("u2", "running it", "tool_use", "Bash") + userToolResultLine(false), 600);
    // Calling a tool now; the newest visible text is older.
    writeAged(subagents / "agent-tool.jsonl",
              assistantLine("u3", "looking") + assistantLine("u4", "", "tool_use", "Read") + assistantLine("u5", "", "tool_use", "Bash"), 30);
    // Not candidates.
    writeAged(subagents / "agent-.jsonl", userTextLine("x"), 10);
    writeAged(subagents / "agent-tool.meta.json", R"({"agentType":"Explore","description":"Look around"})", 10);
    writeAged(subagents / "notes.jsonl", userTextLine("x"), 10);
    std::filesystem::create_directories(subagents / "workflows");
    // Old and still open: outside the window.
    writeAged(subagents / "agent-old.jsonl", assistantLine("u6", "", "tool_use", "Bash"), 7200);

    auto restored = restore();
    ASSERT_EQ(ids(restored), (std::vector<std::string>{"tool", "wait"}));
    const auto& tool = restored[0];
    EXPECT_EQ(tool.openTool, "Bash");
    EXPECT_EQ(tool.openToolID, "Bash_id");
    EXPECT_EQ(tool.latestText, "looking");
    EXPECT_EQ(tool.agentType, "Explore");
    ASSERT_TRUE(tool.meta);
    EXPECT_EQ(tool.meta->description, "Look around");
    EXPECT_FALSE(tool.workflowRunID);
    EXPECT_NEAR(tool.lastSeen.timeIntervalSince1970(), now - 30, 0.01);

    const auto& wait = restored[1];
    EXPECT_FALSE(wait.openTool);
    EXPECT_FALSE(wait.openToolID);
    EXPECT_EQ(wait.latestText, "running it");
    EXPECT_FALSE(wait.meta);
}

TEST_F(ClaudeSubagentRestorationTest, WorkflowSubagents) {
    auto run = subagents / "workflows" / "r1";
    // Journal says running, transcript not written yet.
    writeAged(run / "journal.jsonl",
              journalRecord("w-new", "started") + journalRecord("w-old", "started") + journalRecord("w-done", "started") +
                  journalRecord("w-done", "result"),
              20);
    // Old transcript but running per the journal.
    writeAged(run / "agent-w-old.jsonl", assistantLine("u1", "", "tool_use", "Bash"), 7200);
    // Recent but completed.
    writeAged(run / "agent-w-done.jsonl", assistantLine("u2", "working", "tool_use", "Bash"), 5);
    // Recent, no journal entry, transcript shows an open turn.
    writeAged(run / "agent-w-quiet.jsonl", assistantLine("u3", "hmm", "max_tokens"), 5);
    // Too large a meta file: still restored, without meta.
    writeFile(run / "agent-w-quiet.meta.json", std::string(65'537, ' '));

    auto restored = restore();
    ASSERT_EQ(ids(restored), (std::vector<std::string>{"w-new", "w-old", "w-quiet"}));
    const auto& fresh = restored[0];
    EXPECT_EQ(fresh.workflowRunID, "r1");
    EXPECT_FALSE(fresh.latestText);
    EXPECT_NEAR(fresh.lastSeen.timeIntervalSince1970(), now - 20, 0.01);
    EXPECT_EQ(restored[1].openTool, "Bash");
    EXPECT_FALSE(restored[2].meta);
    EXPECT_FALSE(restored[2].agentType);
    EXPECT_EQ(restored[2].latestText, "hmm");
}

TEST_F(ClaudeSubagentRestorationTest, MetaMarksADirectSubagentAsAWorkflowSubagent) {
    // Old transcripts with an open tool call: only workflow subagents come back.
    const std::string open = assistantLine("u1", "text", "end_turn", "Bash");
    writeAged(subagents / "agent-p.jsonl", open, 7200);
    writeFile(subagents / "agent-p.meta.json", R"({"workflowPhase":"build"})");
    writeAged(subagents / "agent-q.jsonl", open, 7200);
    writeFile(subagents / "agent-q.meta.json", R"({"agentType":"workflow-subagent"})");
    writeAged(subagents / "agent-r.jsonl", open, 7200);
    writeFile(subagents / "agent-r.meta.json", R"({"agentType":"general-purpose"})");
    // A finished turn never comes back, however recent.
    writeAged(subagents / "agent-s.jsonl", assistantLine("u2", "done"), 1);
    writeFile(subagents / "agent-s.meta.json", R"({"workflowPhase":"build"})");
    EXPECT_EQ(ids(restore()), (std::vector<std::string>{"p", "q"}));
}

TEST_F(ClaudeSubagentRestorationTest, OrderedByIdentifier) {
    for (std::string id : {"a2", "a10", "a1"}) writeAged(subagents / ("agent-" + id + ".jsonl"), assistantLine("u", "", "tool_use", "Bash"), 5);
    EXPECT_EQ(ids(restore()), (std::vector<std::string>{"a1", "a10", "a2"}));
}

}  // namespace
}  // namespace vazadar
