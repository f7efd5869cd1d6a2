#include <gtest/gtest.h>

#include <map>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionLineage.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;
using testing::writeFile;

constexpr const char* uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(ClaudeSessionLineageTest, ForkArguments) {
    using Args = std::vector<std::string>;
    const std::pair<Args, std::optional<std::string>> cases[] = {
        {{"claude", "--resume", uuid, "--fork-session"}, uuid},
        {{"claude", "--resume", uuid}, std::nullopt},
        {{"claude", "--fork-session", std::string("--resume=") + uuid}, uuid},
        {{"claude", "--fork-session", "--resume=0F8FAD5B-D9CB-469F-A165-70867728950E"}, "0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {{"claude", "--fork-session", std::string("--resume=") + uuid, "--resume", uuid}, std::nullopt},
        {{"claude", "--fork-session", "--resume=not-a-uuid"}, std::nullopt},
        {{"claude", "--", "--fork-session", "--resume", uuid}, std::nullopt},
        {{"claude", "--fork-session", "--resume", uuid, "--", "--resume=x"}, uuid},
        {{"claude", "--fork-session", std::string("--resume=") + uuid, "--resume"}, std::nullopt},
        {{"claude", "--fork-session", "--resume", std::string("--resume=") + uuid}, std::nullopt},
        {{"--fork-session", "--resume", uuid}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [args, expected] : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(parseClaudeSessionArguments(args), expected) << joined;
    }
}

TEST(ClaudeSessionLineageTest, OwnActivity) {
    auto idle = [] {
        SessionRecord r;
        r.registryStatus = std::string("idle");
        return r;
    };
    EXPECT_FALSE(hasOwnActivity(idle()));
    std::vector<std::function<void(SessionRecord&)>> marks = {
        [](SessionRecord& r) { r.everPrompted = true; },
        [](SessionRecord& r) { r.turnOpen = true; },
        [](SessionRecord& r) { r.anyActivityAt = Date{1}; },
        [](SessionRecord& r) { r.message = "m"; },
        [](SessionRecord& r) { r.permission = PendingDecision{}; },
        [](SessionRecord& r) { r.question = PendingDecision{}; },
        [](SessionRecord& r) { r.compactingSince = Date{1}; },
        [](SessionRecord& r) { r.registryStatus = "busy"; },
        [](SessionRecord& r) { r.registryStatus = "waiting"; },
        [](SessionRecord& r) { r.backgroundState = "running"; },
        [](SessionRecord& r) { r.backgroundState = "blocked"; },
    };
    for (size_t i = 0; i < marks.size(); ++i) {
        SessionRecord r = idle();
        marks[i](r);
        EXPECT_TRUE(hasOwnActivity(r)) << i;
    }
    SessionRecord done = idle();
    done.backgroundState = "done";
    EXPECT_FALSE(hasOwnActivity(done));
}

TEST(ClaudeSessionLineageTest, SoleSubagentToolLabel) {
    auto withTools = [](std::vector<OpenTool> tools) {
        SessionRecord r;
        r.openTools = std::move(tools);
        return r;
    };
    EXPECT_EQ(soleSubagentToolLabel(withTools({{"1", "Agent", "Agent Explore the repo", {}}, {"2", "Bash", "Bash ls", {}}})),
              "Explore the repo");
    EXPECT_EQ(soleSubagentToolLabel(withTools({{"1", "Workflow", "Workflow\t\u00a0Nightly \u2003", {}}})), "Nightly");
    EXPECT_FALSE(soleSubagentToolLabel(withTools({{"1", "Agent", "Agent a", {}}, {"2", "Task", "Task b", {}}})));
    EXPECT_FALSE(soleSubagentToolLabel(withTools({{"1", "Agent", "Agent", {}}})));
    EXPECT_FALSE(soleSubagentToolLabel(withTools({{"1", "Agent", "Agent   ", {}}})));
    EXPECT_FALSE(soleSubagentToolLabel(withTools({{"1", "Bash", "Bash ls", {}}})));
    // The label's first characters are dropped whatever they are.
    EXPECT_EQ(soleSubagentToolLabel(withTools({{"1", "Task", "Do: run it", {}}})), "run it");
}

SessionRecord claudeRecord(std::string id, std::string host = "local") {
    SessionRecord r;
    r.key = SessionKey{AgentKind("claude-code"), std::move(host), std::move(id)};
    return r;
}

class ClaudeParentSessionTest : public ::testing::Test {
protected:
    std::optional<SessionKey> parentOf(const SessionRecord& record, bool skipLineage = false) {
        auto lookup = [this](int32_t pid) -> std::optional<int32_t> {
            auto it = parents.find(pid);
            if (it == parents.end()) return std::nullopt;
            return it->second;
        };
        return claudeParentSession(record, std::span<const SessionRecord>(records), skipLineage, lookup);
    }
    std::map<int32_t, int32_t> parents;
    std::vector<SessionRecord> records;
};

TEST_F(ClaudeParentSessionTest, ForkAndNamedParents) {
    auto parent = claudeRecord("p");
    parent.pid = 100;
    records = {parent};

    auto fork = claudeRecord("f");
    fork.forkParentSessionID = "p";
    EXPECT_EQ(parentOf(fork), parent.key);
    // A fork parent that no sibling has: no other rule is tried.
    fork.forkParentSessionID = "gone";
    fork.hookHostPID = 100;
    EXPECT_FALSE(parentOf(fork));

    auto named = claudeRecord("n");
    named.parentSessionID = "p";
    EXPECT_EQ(parentOf(named), parent.key);
    auto composed = claudeRecord("\u00e9");
    records.push_back(composed);
    auto decomposedChild = claudeRecord("k");
    decomposedChild.parentSessionID = "e\u0301";
    EXPECT_EQ(parentOf(decomposedChild), composed.key);
    records.pop_back();
    EXPECT_FALSE(parentOf(named, true));
    named.inRegistry = true;
    EXPECT_FALSE(parentOf(named));

    // Another host: named parents only, among that host's sessions.
    auto remoteParent = claudeRecord("p", "box");
    records.push_back(remoteParent);
    auto remote = claudeRecord("r", "box");
    remote.parentSessionID = "p";
    EXPECT_EQ(parentOf(remote), remoteParent.key);
    remote.parentSessionID.reset();
    remote.hookHostPID = 100;
    EXPECT_FALSE(parentOf(remote));

    // Ended sessions and other agents are not siblings.
    records[0].ended = true;
    named.inRegistry = false;
    EXPECT_FALSE(parentOf(named));
    auto codex = claudeRecord("c");
    codex.key.agent = AgentKind("codex");
    codex.parentSessionID = "p";
    records[0].ended = false;
    EXPECT_FALSE(parentOf(codex));
}

TEST_F(ClaudeParentSessionTest, ProcessAncestry) {
    auto parent = claudeRecord("p");
    parent.pid = 100;
    auto hookOnly = claudeRecord("h");
    hookOnly.hookHostPID = 300;
    records = {parent, hookOnly};
    parents = {{500, 400}, {400, 100}, {600, 300}};

    auto child = claudeRecord("c");
    child.hookHostPID = 500;
    EXPECT_EQ(parentOf(child), parent.key);
    child.hookHostPID = 600;
    EXPECT_EQ(parentOf(child), hookOnly.key);
    child.hookHostPID = 1;
    EXPECT_FALSE(parentOf(child));
    child.hookHostPID.reset();
    EXPECT_FALSE(parentOf(child));

    // Two siblings in the same process end the search.
    auto twin = claudeRecord("t");
    twin.pid = 100;
    records.push_back(twin);
    child.hookHostPID = 500;
    EXPECT_FALSE(parentOf(child));
    records.pop_back();

    // A chain longer than 16 processes without a sibling.
    parents.clear();
    for (int32_t pid = 1000; pid < 1030; ++pid) parents[pid] = pid + 1;
    parents[1030] = 100;
    child.hookHostPID = 1000;
    EXPECT_FALSE(parentOf(child));
    child.hookHostPID = 1016;
    EXPECT_EQ(parentOf(child), parent.key);

    // A loop in the process table ends too.
    parents = {{700, 701}, {701, 700}};
    child.hookHostPID = 700;
    EXPECT_FALSE(parentOf(child));

    // The pointer form gives the same answers.
    std::vector<const SessionRecord*> pointers;
    for (const auto& r : records) pointers.push_back(&r);
    parents = {{500, 100}};
    child.hookHostPID = 500;
    EXPECT_EQ(claudeParentSession(child, std::span<const SessionRecord* const>(pointers), false,
                                  [this](int32_t pid) -> std::optional<int32_t> { return parents.at(pid); }),
              parent.key);
}

TEST(ClaudeDesktopDetectorTest, FindsNothingByDefaultAndChecksProcesses) {
    EXPECT_FALSE(isClaudeDesktopRunning());
    TempFolder proc;
    writeFile(proc.path() / "42" / "comm", "claude-desktop\n");
    writeFile(proc.path() / "42" / "stat", "42 (claude-desktop) Z 1 42 42 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 100\n");
    writeFile(proc.path() / "self" / "comm", "claude-desktop\n");
    writeFile(proc.path() / "7" / "comm", "bash\n");
    ClaudeDesktopDetector detector{{"claude-desktop"}, proc.path()};
    EXPECT_FALSE(detector.isRunning());
    writeFile(proc.path() / "43" / "comm", "claude-desktop\n");
    writeFile(proc.path() / "43" / "stat", "43 (claude-desktop) S 1 43 43 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 100\n");
    EXPECT_TRUE(detector.isRunning());
    EXPECT_FALSE((ClaudeDesktopDetector{{}, proc.path()}.isRunning()));

    // A long executable name is matched by the executable's file name.
    TempFolder proc2;
    writeFile(proc2.path() / "50" / "comm", "claude-desktop-\n");
    writeFile(proc2.path() / "50" / "stat", "50 (claude-desktop-) S 1 50 50 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 100\n");
    std::filesystem::create_symlink("/opt/Claude/claude-desktop-electron", proc2.path() / "50" / "exe");
    EXPECT_TRUE((ClaudeDesktopDetector{{"claude-desktop-electron"}, proc2.path()}.isRunning()));
    EXPECT_FALSE((ClaudeDesktopDetector{{"electron"}, proc2.path()}.isRunning()));
}

}  // namespace
}  // namespace vazadar
