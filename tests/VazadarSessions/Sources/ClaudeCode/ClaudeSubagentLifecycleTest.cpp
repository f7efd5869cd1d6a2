#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentLifecycle.hpp"
#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using Evidence = ClaudeSubagentLifecycle::Evidence;
using testing::appendFile;
using testing::assistantLine;
using testing::fillerLine;
using testing::setModificationTime;
using testing::TempFolder;
using testing::userTextLine;
using testing::writeFile;

std::string record(std::string_view agent, std::string_view type) {
    return R"({"agentId":")" + std::string(agent) + R"(","type":")" + std::string(type) + "\"}\n";
}

class ClaudeSubagentLifecycleTest : public ::testing::Test {
protected:
    ClaudeSubagentLifecycleTest() {
        session = temp.path() / "projects" / "p" / "s1";
        run = session / "subagents" / "workflows" / "r1";
        journal = run / "journal.jsonl";
        std::filesystem::create_directories(run);
    }

    ClaudeSubagentLifecycle lifecycleWithClock() {
        return ClaudeSubagentLifecycle([this] { return Date{clock}; });
    }

    TempFolder temp;
    std::filesystem::path session, run, journal;
    double clock = 1000;
};

TEST_F(ClaudeSubagentLifecycleTest, StartedAndResultRecords) {
    ClaudeSubagentLifecycle lifecycle;
    writeFile(journal, record("a1", "started") + record("b1", "started") + "not json\n" + record("b1", "progress") + record(".x", "started"));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);
    EXPECT_EQ(lifecycle.readJournal(journal, "zz", false), Evidence::unknown);
    EXPECT_EQ(lifecycle.readJournal(journal, ".x", false), Evidence::unknown);
    appendFile(journal, record("a1", "result"));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::completed);
    EXPECT_EQ(lifecycle.readJournal(journal, "b1", false), Evidence::running);
    EXPECT_EQ(lifecycle.readJournal(temp.path() / "missing.jsonl", "a1", false), Evidence::unknown);

    // Identifiers compare by canonical equivalence: a decomposed é names the composed one.
    appendFile(journal, record("e\u0301t\u00e9", "started"));
    EXPECT_EQ(lifecycle.readJournal(journal, "\u00e9te\u0301", false), Evidence::running);
}

TEST_F(ClaudeSubagentLifecycleTest, PartialLineWaitsForItsLineFeed) {
    ClaudeSubagentLifecycle lifecycle;
    std::string line = record("a1", "started");
    writeFile(journal, line.substr(0, 10));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
    appendFile(journal, line.substr(10, line.size() - 11));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
    appendFile(journal, "\n");
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);
}

TEST_F(ClaudeSubagentLifecycleTest, BacklogIsReadInChunksAndThrottled) {
    auto lifecycle = lifecycleWithClock();
    std::string content = record("a1", "result");
    while (content.size() + 1000 <= 614'400) content += fillerLine(1000);
    content += fillerLine(614'400 - content.size());
    ASSERT_EQ(content.size(), 614'400u);
    writeFile(journal, content);

    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);
    EXPECT_EQ(lifecycle.journalOffset(journal), 262'144u);
    clock += 0.5;  // unchanged journal, within a second: no read
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);
    EXPECT_EQ(lifecycle.journalOffset(journal), 262'144u);
    clock += 0.6;
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);
    EXPECT_EQ(lifecycle.journalOffset(journal), 524'288u);
    // A forced read does not wait.
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", true), Evidence::completed);
    EXPECT_EQ(lifecycle.journalOffset(journal), 614'400u);

    // The running list reads the whole backlog at once, whatever the clock.
    auto fresh = lifecycleWithClock();
    appendFile(journal, record("b2", "started"));
    EXPECT_EQ(fresh.runningAgentIDs("r1", session), std::vector<std::string>{"b2"});
}

TEST_F(ClaudeSubagentLifecycleTest, OverlongLineIsThrownAway) {
    ClaudeSubagentLifecycle lifecycle;
    std::string longRecord = R"({"agentId":"a1","type":"started","pad":")" + std::string(2 * 1024 * 1024, 'x') + "\"}\n";
    std::string exact = R"({"agentId":"c1","type":"started","pad":")";
    exact += std::string(1'048'576 - exact.size() - 2, 'y') + "\"}\n";
    ASSERT_EQ(exact.size(), 1'048'577u);  // 1 MiB of line plus its line feed is still kept
    writeFile(journal, longRecord + record("b1", "started") + exact);
    EXPECT_EQ(lifecycle.runningAgentIDs("r1", session), (std::vector<std::string>{"b1", "c1"}));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
}

TEST_F(ClaudeSubagentLifecycleTest, RewrittenJournalsAreReadFromTheStart) {
    ClaudeSubagentLifecycle lifecycle;
    writeFile(journal, record("a1", "started"));
    setModificationTime(journal, 1'700'000'000);
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);

    // Same size, new modification date.
    writeFile(journal, record("b1", "started"));
    setModificationTime(journal, 1'700'000'005);
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
    EXPECT_EQ(lifecycle.readJournal(journal, "b1", false), Evidence::running);

    // Truncated.
    writeFile(journal, record("c", "started"));
    EXPECT_EQ(lifecycle.readJournal(journal, "b1", false), Evidence::unknown);
    EXPECT_EQ(lifecycle.readJournal(journal, "c", false), Evidence::running);

    // Replaced by a new file that happens to be longer.
    auto replacement = run / "journal.new";
    writeFile(replacement, record("dd", "started") + record("ee", "started"));
    std::filesystem::rename(replacement, journal);
    EXPECT_EQ(lifecycle.readJournal(journal, "c", false), Evidence::unknown);
    EXPECT_EQ(lifecycle.readJournal(journal, "ee", false), Evidence::running);

    // Rewritten in place to a longer file with a different tail: the checkpoint notices.
    std::string head = record("dd", "started");
    writeFile(journal, head + record("ff", "started") + record("gg", "started"));
    setModificationTime(journal, 1'700'000'100);
    EXPECT_EQ(lifecycle.readJournal(journal, "ee", false), Evidence::unknown);
    EXPECT_EQ(lifecycle.readJournal(journal, "gg", false), Evidence::running);
}

TEST_F(ClaudeSubagentLifecycleTest, RestartAndTranscriptDates) {
    ClaudeSubagentLifecycle lifecycle;
    auto transcript = run / "agent-a1.jsonl";
    writeFile(journal, record("a1", "started") + record("a1", "result") + record("a1", "started"));
    writeFile(transcript, userTextLine("go") + assistantLine("u", "done"));
    setModificationTime(journal, 1'700'000'100);
    setModificationTime(transcript, 1'700'000'000);
    EXPECT_EQ(lifecycle.workflowEvidence("a1", "r1", session, std::nullopt), Evidence::running);
    setModificationTime(transcript, 1'700'000'200);
    EXPECT_EQ(lifecycle.workflowEvidence("a1", "r1", session, std::nullopt), Evidence::completed);

    // A transcript that finished before the subagent began again never counts.
    auto notBefore = Date::fromUnix(1'700'000'300);
    EXPECT_EQ(lifecycle.workflowEvidence("a1", "r1", session, notBefore), Evidence::running);
    writeFile(run / "agent-b1.jsonl", assistantLine("u", "done"));
    setModificationTime(run / "agent-b1.jsonl", 1'700'000'000);
    EXPECT_EQ(lifecycle.workflowEvidence("b1", "r1", session, notBefore), Evidence::unknown);
    EXPECT_EQ(lifecycle.workflowEvidence("b1", "r1", session, std::nullopt), Evidence::completed);

    // Journal completion wins at once; unsafe names touch nothing.
    appendFile(journal, record("a1", "result"));
    EXPECT_EQ(lifecycle.workflowEvidence("a1", "r1", session, notBefore), Evidence::completed);
    EXPECT_EQ(lifecycle.workflowEvidence("a1", "../r1", session, std::nullopt), Evidence::unknown);
    EXPECT_EQ(lifecycle.workflowEvidence("a1", "missing", session, std::nullopt), Evidence::unknown);
}

TEST_F(ClaudeSubagentLifecycleTest, StartFloorHidesOlderRecords) {
    ClaudeSubagentLifecycle lifecycle;
    std::string old = record("a1", "started") + record("a1", "result");
    old += fillerLine(1000 - old.size());
    writeFile(journal, old);
    lifecycle.recordStartFloor("a1", "r1", session);
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
    appendFile(journal, record("a1", "started"));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::running);
    appendFile(journal, record("a1", "result"));
    EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::completed);
}

TEST_F(ClaudeSubagentLifecycleTest, StartFloorsAreRebasedOnReset) {
    std::string old = record("a1", "result");
    old += fillerLine(1000 - old.size());

    // Replaced by a file that keeps the same first 1,000 bytes: the floor stays at 1,000.
    {
        ClaudeSubagentLifecycle lifecycle;
        writeFile(journal, old);
        lifecycle.recordStartFloor("a1", "r1", session);
        EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
        auto replacement = run / "journal.new";
        writeFile(replacement, old + record("a1", "result"));
        std::filesystem::rename(replacement, journal);
        EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::completed);
    }
    // Replaced by different content: the floor moves to the new end.
    {
        ClaudeSubagentLifecycle lifecycle;
        writeFile(journal, old);
        lifecycle.recordStartFloor("a1", "r1", session);
        EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
        auto replacement = run / "journal.new";
        writeFile(replacement, fillerLine(500) + record("a1", "result") + fillerLine(600));
        std::filesystem::rename(replacement, journal);
        EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::unknown);
        appendFile(journal, record("a1", "result"));
        EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::completed);
    }
    // A floor recorded before the journal existed has no effect.
    {
        std::filesystem::remove(journal);
        ClaudeSubagentLifecycle lifecycle;
        lifecycle.recordStartFloor("a1", "r1", session);
        writeFile(journal, record("a1", "result"));
        EXPECT_EQ(lifecycle.readJournal(journal, "a1", false), Evidence::completed);
    }
}

TEST_F(ClaudeSubagentLifecycleTest, IdentifierCapsApplyToStatesAndFloors) {
    ClaudeSubagentLifecycle lifecycle;
    std::string content;
    for (int i = 0; i < 4096; ++i) content += record("id" + std::to_string(i), "started");
    content += record("late", "started") + record("id7", "result");
    writeFile(journal, content);
    lifecycle.runningAgentIDs("r1", session);
    EXPECT_EQ(lifecycle.readJournal(journal, "late", false), Evidence::unknown);
    EXPECT_EQ(lifecycle.readJournal(journal, "id7", false), Evidence::completed);
    EXPECT_EQ(lifecycle.readJournal(journal, "id4095", false), Evidence::running);

    for (int i = 0; i < 4100; ++i) lifecycle.recordStartFloor("f" + std::to_string(i), "r1", session);
    EXPECT_EQ(lifecycle.startFloorCount(journal), 4096u);
}

TEST_F(ClaudeSubagentLifecycleTest, RunningAgentIDsAndRunLookup) {
    ClaudeSubagentLifecycle lifecycle;
    writeFile(journal, record("b2", "started") + record("c3", "started") + record("a1", "started") + record("c3", "result"));
    EXPECT_EQ(lifecycle.runningAgentIDs("r1", session), (std::vector<std::string>{"a1", "b2"}));
    appendFile(journal, record("\u00e9", "started") + record("z", "started"));
    EXPECT_EQ(lifecycle.runningAgentIDs("r1", session), (std::vector<std::string>{"a1", "b2", "z", "\u00e9"}));
    EXPECT_TRUE(lifecycle.runningAgentIDs("r9", session).empty());

    auto workflows = session / "subagents" / "workflows";
    writeFile(workflows / "r2" / "agent-x.jsonl", "{}\n");
    writeFile(workflows / "r1" / "agent-x.jsonl", "{}\n");
    writeFile(workflows / ".r0" / "agent-x.jsonl", "{}\n");
    EXPECT_EQ(claudeWorkflowRunID("x", session), "r1");
    EXPECT_EQ(claudeWorkflowRunID("y", session), std::nullopt);
    EXPECT_EQ(claudeWorkflowRunID("../x", session), std::nullopt);
}

TEST_F(ClaudeSubagentLifecycleTest, PruneKeepsJournalsUnderFollowedFolders) {
    ClaudeSubagentLifecycle lifecycle;
    auto other = temp.path() / "projects" / "p" / "s12";
    auto otherRun = other / "subagents" / "workflows" / "r1";
    writeFile(journal, record("a1", "started"));
    writeFile(otherRun / "journal.jsonl", record("a1", "started"));
    lifecycle.readJournal(journal, "a1", false);
    lifecycle.readJournal(otherRun / "journal.jsonl", "a1", false);
    lifecycle.recordStartFloor("a1", "r1", other);
    EXPECT_EQ(lifecycle.journalCount(), 2u);
    lifecycle.prune({session.string() + "/"});
    EXPECT_EQ(lifecycle.journalCount(), 1u);
    EXPECT_TRUE(lifecycle.journalOffset(journal));
    EXPECT_EQ(lifecycle.startFloorCount(otherRun / "journal.jsonl"), 0u);
    lifecycle.prune({});
    EXPECT_EQ(lifecycle.journalCount(), 0u);
}

}  // namespace
}  // namespace vazadar
