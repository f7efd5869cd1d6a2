#include <gtest/gtest.h>

#include "VazadarContracts/Session/SubagentSessionSnapshot.hpp"

namespace vazadar {
namespace {

SessionSnapshot parentSession() {
    SessionSnapshot p;
    p.id = "s1";
    p.host = "build-box";
    p.title = "Parent";
    p.model = "parent-model";
    p.subagentCount = 2;
    p.receivesHooks = true;
    p.statusDetail = "Parent detail";
    return p;
}

SubagentSnapshot subagent(SessionActivity activity) {
    return SubagentSnapshot::make("agent-1", "claude-code/local/s1", "Explorer", "general-purpose", activity, Date{100},
                                  std::nullopt, "Read", ToolKind::read, "Looking around", std::nullopt, Date{110},
                                  std::nullopt, 3, true, std::nullopt);
}

TEST(SubagentSessionSnapshotTest, TakesHostFromTheParentAndTheRestFromTheSubagent) {
    SessionSnapshot s = sessionSnapshot(subagent(SessionActivity::tool), parentSession());
    EXPECT_EQ(s.id, "claude-code/local/s1/agent-1");
    EXPECT_EQ(s.agent, parentSession().agent);
    EXPECT_EQ(s.host, "build-box");
    EXPECT_EQ(s.title, "Explorer");
    EXPECT_EQ(s.model, "general-purpose");
    EXPECT_EQ(s.activity, SessionActivity::tool);
    EXPECT_EQ(s.activitySince, Date{100});
    EXPECT_EQ(s.toolLabel, "Read");
    EXPECT_EQ(s.toolKind, ToolKind::read);
    EXPECT_EQ(s.messageText, "Looking around");
    EXPECT_EQ(s.slot, 3);
    EXPECT_TRUE(s.isBackground);
    EXPECT_EQ(s.lastEventAt, Date{110});
    EXPECT_EQ(s.subagentCount, 0);
    EXPECT_FALSE(s.receivesHooks);
    EXPECT_FALSE(s.statusDetail);
}

TEST(SubagentSessionSnapshotTest, DetailNamesTheModelAndStandsInForAThinkingStatus) {
    SubagentSnapshot sub = subagent(SessionActivity::thinking);
    sub.detail = "Searching";
    SessionSnapshot thinking = sessionSnapshot(sub, parentSession());
    EXPECT_EQ(thinking.model, "Searching");
    EXPECT_EQ(thinking.statusDetail, "Searching");

    sub.statusDetail = "Reading files";
    EXPECT_EQ(sessionSnapshot(sub, parentSession()).statusDetail, "Reading files");

    sub.statusDetail.reset();
    sub.activity = SessionActivity::tool;
    EXPECT_FALSE(sessionSnapshot(sub, parentSession()).statusDetail);
}

}  // namespace
}  // namespace vazadar
