#include <gtest/gtest.h>

#include <functional>

#include "VazadarContracts/Pad/HubSummary.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using A = SessionActivity;
using testing::session;

TEST(HubSummaryTest, EmptyList) {
    for (int64_t page : {int64_t{-5}, int64_t{0}, int64_t{3}}) {
        const HubSummary s = HubSummary::build({}, page, "Grid");
        EXPECT_TRUE(s.counts.empty());
        EXPECT_TRUE(s.agentCounts.empty());
        EXPECT_TRUE(s.pageActivities.empty());
        EXPECT_TRUE(s.pageAgents.empty());
        EXPECT_EQ(s.page, 0);
        EXPECT_EQ(s.pageCount, 1);
        EXPECT_FALSE(s.leadAgent);
        EXPECT_FALSE(s.firstWaitingName);
        EXPECT_FALSE(s.waitingTarget);
        EXPECT_TRUE(s.navigationUIDs.empty());
        EXPECT_EQ(s.modeLabel, "Grid");
    }
}

TEST(HubSummaryTest, PagesFollowTheLargestSlot) {
    std::vector<SessionSnapshot> list;
    for (int64_t slot = 0; slot < 8; ++slot) list.push_back(session("s" + std::to_string(slot), slot, A::idle));
    EXPECT_EQ(HubSummary::build(list, 0, "").pageCount, 1);
    list.push_back(session("s8", 8, A::thinking));
    EXPECT_EQ(HubSummary::build(list, 0, "").pageCount, 2);
    list.push_back(session("s17", 17, A::done));
    list.push_back(session("s15", 15, A::tool));
    const HubSummary page1 = HubSummary::build(list, 1, "");
    EXPECT_EQ(page1.pageCount, 3);
    EXPECT_EQ(page1.page, 1);
    EXPECT_EQ(page1.pageActivities, (std::vector<A>{A::thinking, A::tool}));  // slots 8 and 15, by slot
    EXPECT_EQ(HubSummary::build(list, -3, "").page, 0);
    EXPECT_EQ(HubSummary::build(list, 9, "").page, 2);
    EXPECT_EQ(HubSummary::build(list, INT64_MIN, "").page, 0);
    EXPECT_EQ(HubSummary::build(list, INT64_MAX, "").page, 2);
}

TEST(HubSummaryTest, NegativeSlotsLieOnPageZero) {
    std::vector<SessionSnapshot> list;
    for (int64_t slot = -1; slot >= -7; --slot) list.push_back(session("n" + std::to_string(-slot), slot, A::idle));
    const HubSummary s = HubSummary::build(list, 0, "");
    EXPECT_EQ(s.pageCount, 1);
    EXPECT_EQ(s.pageActivities.size(), 7u);
}

TEST(HubSummaryTest, RepeatedUIDsCountOnce) {
    const std::vector<SessionSnapshot> list{session("a", 1, A::thinking, "local", AgentKind::codex), session("a", 2, A::idle, "local", AgentKind::codex),
                                            session("b", 3, A::idle)};
    const HubSummary s = HubSummary::build(list, 0, "");
    EXPECT_EQ(s.counts, (std::map<A, int64_t>{{A::thinking, 1}, {A::idle, 1}}));
    EXPECT_EQ(s.agentCounts, (std::unordered_map<AgentKind, int64_t>{{AgentKind::codex, 1}, {AgentKind::claudeCode, 1}}));
    EXPECT_EQ(s.pageActivities, (std::vector<A>{A::thinking, A::idle, A::idle}));
    EXPECT_EQ(s.pageAgents, (std::vector<AgentKind>{AgentKind::codex, AgentKind::codex, AgentKind::claudeCode}));
    EXPECT_EQ(s.navigationUIDs, (std::vector<std::string>{"codex/local/a", "claude-code/local/b"}));
}

TEST(HubSummaryTest, WaitingTarget) {
    std::vector<SessionSnapshot> list{session("late", 12, A::waitingQuestion), session("early", 3, A::waitingPermission),
                                      session("other", 0, A::idle)};
    HubSummary s = HubSummary::build(list, 0, "");
    ASSERT_TRUE(s.waitingTarget);
    EXPECT_EQ(s.waitingTarget->uid, "claude-code/local/early");
    EXPECT_EQ(s.waitingTarget->name, "title early");
    EXPECT_EQ(s.waitingTarget->page, 0);
    EXPECT_EQ(s.waitingTarget->pageCount, 2);
    EXPECT_FALSE(s.waitingTarget->isRemote());

    list[1].activity = A::idle;
    s = HubSummary::build(list, 0, "");
    ASSERT_TRUE(s.waitingTarget);
    EXPECT_EQ(s.waitingTarget->uid, "claude-code/local/late");
    EXPECT_EQ(s.waitingTarget->page, 1);
    EXPECT_EQ(s.waitingTarget->pageLabel(), "Page 2 of 2");
    // Waiting only on page 1 while page 0 is shown.
    EXPECT_FALSE(s.firstWaitingName);
    EXPECT_EQ(HubSummary::build(list, 1, "").firstWaitingName, "title late");
}

TEST(HubSummaryTest, TiesOnSlotGoByHostThenID) {
    const std::vector<SessionSnapshot> hosts{session("x", 4, A::waitingPermission, "zeta", AgentKind::codex),
                                             session("y", 4, A::waitingPermission, "alpha", AgentKind::codex)};
    EXPECT_EQ(HubSummary::firstWaitingSession(hosts)->host, "alpha");
    EXPECT_TRUE(HubSummary::build(hosts, 0, "").waitingTarget->isRemote());

    const std::vector<SessionSnapshot> ids{session("b", 4, A::waitingPermission), session("a", 4, A::waitingQuestion)};
    EXPECT_EQ(HubSummary::firstWaitingSession(ids)->id, "a");

    // Equal slot, host and id: the first in the list.
    auto first = session("same", 2, A::waitingPermission, "local", AgentKind::codex);
    auto second = session("same", 2, A::waitingPermission, "local", AgentKind::zcode);
    const std::vector<SessionSnapshot> twins{first, second};
    EXPECT_EQ(HubSummary::firstWaitingSession(twins)->agent, AgentKind::codex);

    // Canonically equivalent hosts compare equal: "é" composed and decomposed.
    const std::vector<SessionSnapshot> nfc{session("b", 1, A::waitingPermission, "caf\u00e9", AgentKind::codex),
                                           session("a", 1, A::waitingPermission, "cafe\u0301", AgentKind::codex)};
    EXPECT_EQ(HubSummary::firstWaitingSession(nfc)->id, "a");
}

TEST(HubSummaryTest, LeadSession) {
    struct Case {
        std::vector<SessionSnapshot> sessions;
        std::optional<std::string> leadID;
    };
    const Case cases[] = {
        {{session("t", 0, A::thinking), session("e", 5, A::error)}, "e"},
        {{session("t", 0, A::thinking), session("w", 7, A::waitingQuestion), session("e", 5, A::error)}, "w"},
        {{session("d", 0, A::done), session("s", 3, A::starting)}, "s"},
        {{session("i", 0, A::idle), session("d", 3, A::done)}, "d"},
        {{session("o", 0, A::offline), session("i2", 4, A::idle), session("i1", 2, A::idle)}, "i1"},
        {{session("o", 0, A::offline), session("x", 1, A::empty)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto lead = HubSummary::leadSession(c.sessions);
        EXPECT_EQ(lead ? std::optional(lead->id) : std::nullopt, c.leadID);
        EXPECT_EQ(HubSummary::build(c.sessions, 0, "").leadAgent.has_value(), c.leadID.has_value());
    }
    // Equal slots order by agent text.
    const std::vector<SessionSnapshot> agents{session("z", 1, A::thinking, "local", AgentKind::zcode),
                                              session("c", 1, A::thinking, "local", AgentKind::codex)};
    EXPECT_EQ(HubSummary::build(agents, 0, "").leadAgent, AgentKind::codex);
}

TEST(HubSummaryTest, WaitingCountAndLabels) {
    const HubSummary s = HubSummary::make({{A::waitingPermission, 2}, {A::waitingQuestion, 1}, {A::thinking, 4}}, {}, 0, 1,
                                          "", {}, std::nullopt, {}, std::nullopt);
    EXPECT_EQ(s.waitingCount(), 3);
    EXPECT_EQ(HubSummary{}.waitingCount(), 0);
    EXPECT_EQ(HubSummary::make({{A::waitingPermission, INT64_MAX}, {A::waitingQuestion, 1}}, {}, 0, 1, "", {}, std::nullopt,
                               {}, std::nullopt)
                  .waitingCount(),
              INT64_MAX);

    HubWaitingTarget t{"u", "n", AgentKind::codex, "local", 0, 0};
    EXPECT_EQ(t.pageLabel(), "");
    t.pageCount = 1;
    EXPECT_EQ(t.pageLabel(), "");
    t.pageCount = 2;
    EXPECT_EQ(t.pageLabel(), "Page 1 of 2");
    t.host = "Local";
    EXPECT_TRUE(t.isRemote());
}

TEST(HubSummaryTest, EqualityAndHashCoverEveryField) {
    const std::vector<SessionSnapshot> list{session("a", 0, A::waitingPermission), session("b", 1, A::thinking)};
    const HubSummary base = HubSummary::build(list, 0, "Grid");
    std::vector<std::function<void(HubSummary&)>> changes{
        [](HubSummary& s) { s.counts[A::done] = 1; },
        [](HubSummary& s) { s.agentCounts[AgentKind::zcode] = 1; },
        [](HubSummary& s) { s.pageActivities.push_back(A::idle); },
        [](HubSummary& s) { s.page = 1; },
        [](HubSummary& s) { s.pageCount = 5; },
        [](HubSummary& s) { s.modeLabel = "Focus"; },
        [](HubSummary& s) { s.pageAgents.push_back(AgentKind::codex); },
        [](HubSummary& s) { s.leadAgent.reset(); },
        [](HubSummary& s) { s.firstWaitingName = "other"; },
        [](HubSummary& s) { s.waitingTarget->page = 3; },
        [](HubSummary& s) { s.globalTarget = HubNavigationTarget{}; },
        [](HubSummary& s) { s.activeTopicID = "t"; },
        [](HubSummary& s) { s.activeTopicName = "T"; },
        [](HubSummary& s) { s.activeTopicEmpty = true; },
        [](HubSummary& s) { std::swap(s.navigationUIDs[0], s.navigationUIDs[1]); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        HubSummary other = base;
        changes[i](other);
        EXPECT_NE(base, other) << i;
        EXPECT_NE(std::hash<HubSummary>{}(base), std::hash<HubSummary>{}(other)) << i;
    }
    EXPECT_EQ(base, HubSummary::build(list, 0, "Grid"));
    EXPECT_EQ(std::hash<HubSummary>{}(base), std::hash<HubSummary>{}(HubSummary::build(list, 0, "Grid")));
}

}  // namespace
}  // namespace vazadar
