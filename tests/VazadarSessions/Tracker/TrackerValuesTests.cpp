#include <gtest/gtest.h>

#include <algorithm>

#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/Tracker/ApprovalInputDigest.hpp"
#include "VazadarSessions/Tracker/AwayApprovalLifecycleEvent.hpp"
#include "VazadarSessions/Tracker/HookSocketPath.hpp"
#include "VazadarSessions/Tracker/SnapshotOrdering.hpp"

namespace vazadar {
namespace {

SessionSnapshot snapshot(int64_t slot, std::string host, std::string id, AgentKind agent = AgentKind::claudeCode) {
    SessionSnapshot s;
    s.slot = slot;
    s.host = std::move(host);
    s.id = std::move(id);
    s.agent = std::move(agent);
    return s;
}

TEST(SnapshotOrdering, SlotThenHostThenIdByBytes) {
    std::vector<SessionSnapshot> list = {snapshot(3, "a", "x"), snapshot(1, "z", "a"), snapshot(2, "local", "b"),
                                         snapshot(1, "b", "z", AgentKind::codex), snapshot(1, "b", "\xC3\xA9"),
                                         snapshot(1, "b", "Z")};
    sortSessionSnapshots(list);
    std::vector<std::string> ids;
    for (const auto& s : list) ids.push_back(s.host + ":" + s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b:Z", "b:z", "b:\xC3\xA9", "z:a", "local:b", "a:x"}));
    EXPECT_FALSE(sessionSnapshotPrecedes(list[0], list[0]));

    std::vector<SubagentSnapshot> subs(3);
    subs[0].slot = 1, subs[0].id = "b";
    subs[1].slot = 0, subs[1].id = "z";
    subs[2].slot = 1, subs[2].id = "a";
    sortSubagentSnapshots(subs);
    EXPECT_EQ(subs[0].id, "z");
    EXPECT_EQ(subs[1].id, "a");
    EXPECT_EQ(subs[2].id, "b");
}

// Short and long lists (the sort has a path for each) with many equal keys keep the order of
// equals, as std::stable_sort does.
TEST(SnapshotOrdering, SortsAreStableAtEveryLength) {
    for (size_t n : {0, 1, 2, 7, 16, 17, 60}) {
        std::vector<SessionSnapshot> list;
        std::vector<SubagentSnapshot> subs;
        for (size_t i = 0; i < n; ++i) {
            list.push_back(snapshot(static_cast<int64_t>((i * 7) % 4), i % 3 ? "local" : "remote", "s"));
            list.back().title = std::to_string(i);
            SubagentSnapshot sub;
            sub.slot = static_cast<int64_t>((i * 5) % 3);
            sub.id = "a";
            sub.name = std::to_string(i);
            subs.push_back(sub);
        }
        auto expected = list;
        std::stable_sort(expected.begin(), expected.end(), sessionSnapshotPrecedes);
        sortSessionSnapshots(list);
        EXPECT_EQ(list, expected) << n;
        auto expectedSubs = subs;
        std::stable_sort(expectedSubs.begin(), expectedSubs.end(), subagentSnapshotPrecedes);
        sortSubagentSnapshots(subs);
        EXPECT_EQ(subs, expectedSubs) << n;
    }
}

TEST(ApprovalInputDigest, MatchesTheWorkedDigests) {
    PendingApprovalInfo full;
    full.requestID = "req-1";
    full.toolName = "Bash";
    full.commandSummary = "ls -la";
    full.command = "ls -la /tmp";
    full.cwd = "/tmp";
    full.requestText = "Run ls";
    full.availableDecisions = std::vector<std::string>{"accept", "decline"};
    full.requestedAt = Date{5};
    full.maxAgeSeconds = 120;
    EXPECT_EQ(approvalInputDigest(full), "0b7d3e0b32a677f393307796a076090a49d5662a99b4a9af9968c9157d356efb");

    PendingApprovalInfo bare;
    bare.requestID = "r";
    bare.toolName = "T";
    bare.commandSummary = "c";
    const std::string bareDigest = "eddcf4b627ad9f9c7fbb2428e621e6fcab4c98c4e96cf21b3f5fc113122944f9";
    EXPECT_EQ(approvalInputDigest(bare), bareDigest);
    // Absent and empty texts and decision lists hash alike; times do not enter.
    PendingApprovalInfo empties = bare;
    empties.command = "";
    empties.availableDecisions = std::vector<std::string>{};
    empties.requestedAt = Date{99};
    empties.maxAgeSeconds = 1;
    EXPECT_EQ(approvalInputDigest(empties), bareDigest);
    // Order of decisions matters.
    PendingApprovalInfo swapped = full;
    swapped.availableDecisions = std::vector<std::string>{"decline", "accept"};
    EXPECT_NE(approvalInputDigest(swapped), approvalInputDigest(full));
}

TEST(HookSocketPath, PrimaryUntil103BytesThenRuntimeFolder) {
    const std::string runtime = "/run/user/1000/vazadar";
    // "/run/hooks.sock" is 15 bytes: a 88-byte folder gives exactly 103.
    std::string folder88 = "/" + std::string(87, 'a');
    EXPECT_EQ(HookSocketPath::resolve(folder88, runtime), folder88 + "/run/hooks.sock");
    std::string folder89 = "/" + std::string(88, 'a');
    EXPECT_EQ(HookSocketPath::resolve(folder89, runtime), runtime + "/hooks.sock");
    // Bytes, not characters: 44 two-byte letters are 88 bytes.
    std::string wide = "/";
    for (int i = 0; i < 43; ++i) wide += "\xC3\xA9";
    wide += "b";
    EXPECT_EQ(HookSocketPath::resolve(wide, runtime), wide + "/run/hooks.sock");
    wide += "b";
    EXPECT_EQ(HookSocketPath::resolve(wide, runtime), runtime + "/hooks.sock");
    // Never a shared folder: the fallback stays inside the per-user runtime folder.
    EXPECT_EQ(HookSocketPath::resolve("/home/u/.local/share/Vazadar", runtime), "/home/u/.local/share/Vazadar/run/hooks.sock");
}

TEST(AwayHeldApprovalEvent, FromHeldRequests) {
    HeldApproval held;
    held.requestID = "r1";
    held.sessionUID = "claude-code/local/s";
    held.agent = AgentKind::claudeCode;
    held.toolName = "Bash";
    held.commandSummary = "ls";
    held.inputDigest = "d1";
    auto event = AwayHeldApprovalEvent::fromHeld(held);
    EXPECT_EQ(event.requestText, "ls");
    EXPECT_EQ(event.inputDigest, std::optional<std::string>("d1"));
    EXPECT_FALSE(event.isQuestion);

    QuestionSpec spec;
    spec.text = "Go?";
    held.kind = HeldApproval::Kind::question({spec}, "qd");
    held.requestText = "Pick one";
    event = AwayHeldApprovalEvent::fromHeld(held);
    EXPECT_EQ(event.requestText, "Pick one");
    EXPECT_EQ(event.inputDigest, std::optional<std::string>("qd"));
    EXPECT_TRUE(event.isQuestion);
    ASSERT_EQ(event.questions.size(), 1u);
}

}  // namespace
}  // namespace vazadar
