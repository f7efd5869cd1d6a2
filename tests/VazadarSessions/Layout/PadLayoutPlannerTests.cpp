#include <gtest/gtest.h>

#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Layout/SessionOrderings.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

const SessionSnapshot* keySession(const PadPlan& plan, size_t key) {
    const auto* s = plan.layout.keys[key].as<KeyContent::Session>();
    return s ? &s->session : nullptr;
}

std::string keyID(const PadPlan& plan, size_t key) {
    const auto* s = keySession(plan, key);
    return s ? s->id : std::string("-");
}

const FocusPart* focusPart(const PadPlan& plan, size_t key) {
    const auto* f = plan.layout.keys[key].as<KeyContent::Focus>();
    return f ? &f->part : nullptr;
}

PendingApprovalInfo localApproval() {
    PendingApprovalInfo p;
    p.requestID = "perm-1";
    p.toolName = "Bash";
    return p;
}

}  // namespace

TEST(LayoutOrderings, SlotHostIdAndStability) {
    std::vector<SessionSnapshot> s{session("b", 5, SessionActivity::idle, "zeta"), session("z", 5, SessionActivity::idle, "alpha"),
                                   session("a", 5, SessionActivity::idle, "alpha"), session("n", -1), session("x", 0)};
    SessionSnapshot codexTwin = session("a", 5, SessionActivity::idle, "alpha");
    codexTwin.agent = AgentKind::codex;
    s.push_back(codexTwin);
    sortBySlotOrder(s);
    std::vector<std::string> got;
    for (auto& x : s) got.push_back(x.id + "@" + x.host + ":" + x.agent.rawValue);
    EXPECT_EQ(got, (std::vector<std::string>{"n@local:claude-code", "x@local:claude-code", "a@alpha:claude-code",
                                             "a@alpha:codex", "z@alpha:claude-code", "b@zeta:claude-code"}));
}

TEST(LayoutOrderings, ComposedFormsCompareEqualAndByScalar) {
    // "é" precomposed vs decomposed: equal, so the input order stays.
    SessionSnapshot decomposed = session("caf\x65\xCC\x81", 0);
    decomposed.title = "first";
    SessionSnapshot composed = session("caf\xC3\xA9", 0);
    EXPECT_FALSE(slotOrder(decomposed, composed));
    EXPECT_FALSE(slotOrder(composed, decomposed));
    // Scalar order, not locale order: "Z" (0x5A) before "a" (0x61).
    EXPECT_TRUE(slotOrder(session("Z", 0), session("a", 0)));
}

TEST(LayoutOrderings, PlacementAndUIDOrders) {
    TopicPlacement placement;
    auto a = session("a", 9), b = session("b", 1), c = session("c", 0);
    placement.slots = {{a.uid(), 3}, {b.uid(), 0}};
    // c has no entry: ranks as 0, level with b, input order kept.
    std::vector<SessionSnapshot> v{a, c, b};
    sortByPlacementSlotOrder(v, placement);
    EXPECT_EQ(v[0].id, "c");
    EXPECT_EQ(v[1].id, "b");
    EXPECT_EQ(v[2].id, "a");
    EXPECT_TRUE(uidsInSlotOrder(TopicPlacement{}).empty());
    EXPECT_EQ(uidsInSlotOrder(placement), (std::vector<std::string>{b.uid(), a.uid()}));
    std::vector<SessionSnapshot> list{a};
    EXPECT_TRUE(hasSession(a.uid(), list));
    std::string upper = a.uid();
    upper[0] = 'C';
    EXPECT_FALSE(hasSession(upper, list));
    EXPECT_FALSE(hasSession(a.uid(), {}));
}

TEST(PadLayoutPlannerGrid, PagesClampingAndKeys) {
    struct Case {
        std::vector<int64_t> slots;
        int64_t requested;
        int64_t page;
        int64_t count;
        std::vector<std::string> keys;  // ids on keys 0..7
    };
    const std::vector<Case> cases{
        {{}, 0, 0, 1, {"-", "-", "-", "-", "-", "-", "-", "-"}},
        {{0, 3, 8}, 0, 0, 2, {"s0", "-", "-", "s3", "-", "-", "-", "-"}},
        {{0, 3, 8}, 1, 1, 2, {"s8", "-", "-", "-", "-", "-", "-", "-"}},
        {{0, 3, 8}, -3, 0, 2, {"s0", "-", "-", "s3", "-", "-", "-", "-"}},
        {{0, 9}, 9, 1, 2, {"-", "s9", "-", "-", "-", "-", "-", "-"}},
        {{-1}, 0, 0, 1, {"-", "-", "-", "-", "-", "-", "-", "-"}},
        {{17}, 5, 2, 3, {"-", "s17", "-", "-", "-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        std::vector<SessionSnapshot> sessions;
        for (int64_t slot : c.slots) sessions.push_back(session("s" + std::to_string(slot), slot));
        const PadPlan plan = PadLayoutPlanner::plan(sessions, c.requested, PadMode::grid());
        EXPECT_EQ(plan.page, c.page);
        EXPECT_EQ(plan.pageCount, c.count);
        EXPECT_TRUE(plan.layout.mode.is<PadMode::Grid>());
        for (size_t k = 0; k < 8; ++k) EXPECT_EQ(keyID(plan, k), c.keys[k]) << "key " << k;
        const auto* hub = plan.layout.keys[8].as<KeyContent::Hub>();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->summary.page, c.page);
        EXPECT_EQ(hub->summary.modeLabel, "HID");
        EXPECT_FALSE(plan.topics.has_value());
    }
}

TEST(PadLayoutPlannerGrid, FirstClaimantWinsAndLosersStillCountForPages) {
    std::vector<SessionSnapshot> sessions{session("x", 5, SessionActivity::idle, "zhost"), session("y", 5, SessionActivity::idle, "ahost"),
                                          session("late", 13)};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::grid());
    EXPECT_EQ(keyID(plan, 5), "y");
    EXPECT_EQ(plan.pageCount, 2);
    for (size_t k = 0; k < 8; ++k)
        if (k != 5) {
            EXPECT_EQ(keyID(plan, k), "-");
        }
}

TEST(PadLayoutPlannerGrid, PlanEqualityAndHash) {
    std::vector<SessionSnapshot> sessions{session("a", 0), session("b", 9)};
    const PadPlan p1 = PadLayoutPlanner::plan(sessions, 1, PadMode::grid());
    const PadPlan p2 = PadLayoutPlanner::plan(sessions, 1, PadMode::grid());
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(std::hash<PadPlan>{}(p1), std::hash<PadPlan>{}(p2));
    PadPlan p3 = p1;
    p3.pageCount = 3;
    EXPECT_NE(p1, p3);
    PadPlan p4 = p1;
    p4.topics = TopicPresentation{};
    EXPECT_NE(p1, p4);
    EXPECT_NE(std::hash<PadPlan>{}(p1), std::hash<PadPlan>{}(p4));
}

TEST(PadLayoutPlannerGrid, PlanEveryGridPage) {
    std::vector<SessionSnapshot> sessions{session("a", 17), session("b", 0)};
    auto plans = PadLayoutPlanner::planEveryGridPage(sessions, "HID");
    ASSERT_EQ(plans.size(), 3u);
    for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(plans[static_cast<size_t>(i)].page, i);
    EXPECT_EQ(PadLayoutPlanner::planEveryGridPage({}, "HID").size(), 1u);
}

TEST(PadLayoutPlannerFocus, MissingSessionFallsBackToGrid) {
    std::vector<SessionSnapshot> sessions{session("a", 0), session("b", 9)};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 7, PadMode::focus("claude-code/local/nobody"));
    EXPECT_TRUE(plan.layout.mode.is<PadMode::Grid>());
    EXPECT_EQ(plan.page, 1);
    EXPECT_EQ(keyID(plan, 1), "b");
}

TEST(PadLayoutPlannerFocus, PlainFocusKeys) {
    auto s = session("a", 0);
    std::vector<SessionSnapshot> sessions{s};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::focus(s.uid()));
    EXPECT_EQ(plan.layout.mode, PadMode::focus(s.uid()));
    for (size_t k = 0; k < 9; ++k) EXPECT_EQ(*focusPart(plan, k), PadLayoutPlanner::focusParts()[k]);
    EXPECT_EQ(*focusPart(plan, 3), FocusPart::text(0));
    EXPECT_EQ(*focusPart(plan, 8), FocusPart::text(5));
}

// The approval key matrix: which of keys 6, 7, 8 become deny, orb, allow.
TEST(PadLayoutPlannerFocus, ApprovalKeyMatrix) {
    struct Case {
        std::string name;
        std::string host;
        bool pending;
        bool appServer;        // the approval carries an app-server target naming this session
        bool canDecide;        // what the closure answers
        std::optional<ApprovalFeedback> feedback;
        std::optional<std::vector<std::string>> agents;  // keypadAnswerAgents
        std::optional<std::vector<std::string>> availableDecisions;
        std::string expect;  // parts of keys 6,7,8: D deny, O orb, A allow, T text tile
    };
    const std::vector<Case> cases{
        {"no approval, no state", "local", false, false, false, {}, {}, {}, "TTT"},
        {"local decidable", "local", true, false, false, {}, {}, {}, "DOA"},
        {"remote without target", "mac2", true, false, false, {}, {}, {}, "TTT"},
        {"app-server, closure false", "local", true, true, false, {}, {}, {}, "TTT"},
        {"app-server, closure true", "local", true, true, true, {}, {}, std::vector<std::string>{"accept"}, "TOA"},
        {"app-server allow and deny", "local", true, true, true, {}, {}, std::vector<std::string>{"accept", "decline"}, "DOA"},
        {"feedback after the approval went", "local", false, false, false, ApprovalFeedback::allowed, {}, {}, "DOA"},
        {"feedback, remote, gone", "mac2", false, false, false, ApprovalFeedback::allowed, {}, {}, "TTT"},
        {"feedback, local app-server undecidable", "local", true, true, false, ApprovalFeedback::sent, {}, {}, "TTT"},
        {"agent outside answer agents", "local", true, false, false, {}, std::vector<std::string>{"codex"}, {}, "TTT"},
        {"agent inside answer agents", "local", true, false, false, {}, std::vector<std::string>{"claude-code"}, {}, "DOA"},
        {"app-server agent outside answer agents", "local", true, true, true, {}, std::vector<std::string>{"claude-code"},
         std::vector<std::string>{"accept", "decline"}, "TTT"},
    };
    for (const auto& c : cases) {
        auto s = session("a", 0, SessionActivity::idle, c.host);
        if (c.pending) {
            auto p = localApproval();
            if (c.appServer) {
                s.agent = AgentKind::codex;
                p.appServerTarget = CodexAppServerApprovalTarget{c.host, "a", "t", "i", "perm-1"};
            }
            p.availableDecisions = c.availableDecisions;
            s.pendingApproval = p;
        }
        std::vector<SessionSnapshot> sessions{s};
        std::optional<ApprovalKeyState> state;
        if (c.feedback) state = ApprovalKeyState(0, c.feedback);
        std::optional<PadLayoutPlanner::AgentSet> agents;
        if (c.agents) agents = PadLayoutPlanner::AgentSet(c.agents->begin(), c.agents->end());
        const bool decide = c.canDecide;
        const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::focus(s.uid()), "HID", state, std::nullopt,
                                                    agents, std::nullopt, [decide](const PendingApprovalInfo&) { return decide; });
        std::string got;
        for (size_t k : {6, 7, 8}) {
            const FocusPart* part = focusPart(plan, k);
            ASSERT_NE(part, nullptr);
            if (part->is<FocusPart::ApproveDeny>()) got += 'D';
            else if (part->is<FocusPart::Orb>()) got += 'O';
            else if (part->is<FocusPart::ApproveAllow>()) got += 'A';
            else got += 'T';
        }
        EXPECT_EQ(got, c.expect) << c.name;
        if (c.feedback && c.expect == "DOA") {
            EXPECT_EQ(focusPart(plan, 6)->as<FocusPart::ApproveDeny>()->state.feedback, c.feedback);
        }
    }
}

TEST(PadLayoutPlannerFocus, QuestionKeysReplaceTheFocusPage) {
    auto s = session("a", 0, SessionActivity::waitingQuestion);
    s.pendingQuestion = questions(1);
    s.pendingApproval = localApproval();
    std::vector<SessionSnapshot> sessions{s};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::focus(s.uid()));
    EXPECT_EQ(plan.layout.mode, PadMode::focus(s.uid()));
    EXPECT_TRUE(focusPart(plan, 0)->is<FocusPart::QuestionOption>());
    EXPECT_TRUE(focusPart(plan, 8)->is<FocusPart::QuestionSend>());
}

TEST(PadLayoutPlannerSubagents, PageClampingSummaryAndDuplicates) {
    auto parent = session("p", 0);
    parent.subagents = {subagent("s0", 0, parent.uid()), subagent("s1", 1, parent.uid()),
                        subagent("s9", 9, parent.uid())};
    std::vector<SessionSnapshot> sessions{parent};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::subagents(parent.uid(), 5));
    EXPECT_EQ(plan.layout.mode, PadMode::subagents(parent.uid(), 1));
    EXPECT_EQ(focusPart(plan, 1)->as<FocusPart::Subagent>()->subagent.id, "s9");
    EXPECT_EQ(plan.layout.keys[0], KeyContent::empty());
    EXPECT_EQ(focusPart(plan, 8)->as<FocusPart::SubagentsSummaryCase>()->summary, (SubagentsSummary{1, 3, 1, 2}));

    auto twins = session("q", 1);
    twins.subagents = {subagent("zz", 2, twins.uid()), subagent("aa", 2, twins.uid())};
    const PadLayout layout = PadLayoutPlanner::subagentLayout(twins, 0);
    const auto* part = layout.keys[2].as<KeyContent::Focus>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->part.as<FocusPart::Subagent>()->subagent.id, "aa");
    EXPECT_EQ(layout.keys[8].as<KeyContent::Focus>()->part.as<FocusPart::SubagentsSummaryCase>()->summary.shown, 1);

    auto lonely = session("r", 2);
    std::vector<SessionSnapshot> noSubs{lonely};
    EXPECT_TRUE(PadLayoutPlanner::plan(noSubs, 0, PadMode::subagents(lonely.uid(), 0)).layout.mode.is<PadMode::Grid>());
}

TEST(PadLayoutPlannerSubagents, SubagentFocusAndFallbacks) {
    auto parent = session("p", 0);
    auto live = subagent("live", 0, parent.uid(), SessionActivity::tool);
    live.detail = "Explore";
    auto finished = subagent("done", 1, parent.uid(), SessionActivity::done);
    parent.subagents = {live, finished};
    std::vector<SessionSnapshot> sessions{parent};

    const PadPlan focused = PadLayoutPlanner::plan(sessions, 0, PadMode::subagentFocus(parent.uid(), live.uid(), 0));
    EXPECT_EQ(focused.layout.mode, PadMode::subagentFocus(parent.uid(), live.uid(), 0));
    const auto* shown = focused.layout.keys[0].as<KeyContent::Focus>();
    EXPECT_EQ(shown->session.id, live.uid());
    EXPECT_EQ(shown->session.model, "Explore");
    EXPECT_EQ(shown->part, FocusPart::title());

    // Finished: back to the parent's subagents page.
    const PadPlan back = PadLayoutPlanner::plan(sessions, 0, PadMode::subagentFocus(parent.uid(), finished.uid(), 3));
    EXPECT_EQ(back.layout.mode, PadMode::subagents(parent.uid(), 0));
    // Parent without subagents: its focus page; parent gone: the grid.
    auto bare = parent;
    bare.subagents.clear();
    std::vector<SessionSnapshot> bareSessions{bare};
    EXPECT_EQ(PadLayoutPlanner::plan(bareSessions, 0, PadMode::subagentFocus(parent.uid(), live.uid(), 0)).layout.mode,
              PadMode::focus(parent.uid()));
    EXPECT_TRUE(PadLayoutPlanner::plan({}, 0, PadMode::subagentFocus(parent.uid(), live.uid(), 0)).layout.mode.is<PadMode::Grid>());

    EXPECT_EQ(PadLayoutPlanner::openMode(parent.uid(), -4, sessions), PadMode::subagents(parent.uid(), 0));
    EXPECT_EQ(PadLayoutPlanner::openMode("nobody", 0, sessions), PadMode::grid());
}

TEST(PadLayoutPlannerLookups, PagesKeysAndSubagents) {
    EXPECT_EQ(PadLayoutPlanner::page(5, -2, 3), 0);
    EXPECT_EQ(PadLayoutPlanner::page(1, 1, 3), 2);
    EXPECT_EQ(PadLayoutPlanner::page(0, INT64_MAX, 3), 2);
    std::vector<SessionSnapshot> sessions{session("a", 3), session("b", 9)};
    EXPECT_EQ(PadLayoutPlanner::page("b", sessions), 1);
    EXPECT_FALSE(PadLayoutPlanner::page("zz", sessions));
    EXPECT_EQ(PadLayoutPlanner::session(1, 1, sessions)->id, "b");
    EXPECT_FALSE(PadLayoutPlanner::session(8, 0, sessions));
    EXPECT_FALSE(PadLayoutPlanner::session(-1, 0, sessions));
    EXPECT_FALSE(PadLayoutPlanner::session(0, INT64_MAX, sessions));
}

TEST(PadLayoutPlannerTopics, PlacementPinsHubAndPicker) {
    auto a = session("a", 0, SessionActivity::waitingPermission);
    auto b = session("b", 0, SessionActivity::thinking);
    auto outside = session("c", 2, SessionActivity::waitingQuestion);
    std::vector<SessionSnapshot> sessions{a, b, outside};
    TopicPresentation topics;
    topics.grouping = TopicGrouping::agent;
    topics.active.definition = TopicDefinition{"agent:claude-code", TopicGrouping::agent, "claude-code", "Claude Code", {}, 1};
    topics.active.memberUIDs = {a.uid(), b.uid()};
    topics.active.placement.slots = {{a.uid(), 9}, {b.uid(), 1}};
    topics.active.placement.pinnedUIDs = {a.uid()};
    topics.navigationRevision = 7;

    const PadPlan page1 = PadLayoutPlanner::plan(sessions, 1, PadMode::grid(), "HID", {}, {}, {}, topics);
    EXPECT_EQ(page1.pageCount, 2);
    const SessionSnapshot* shown = keySession(page1, 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->id, "a");
    EXPECT_TRUE(shown->isPinned);
    EXPECT_EQ(shown->topicPinContext, (TopicPinContext{"agent:claude-code", 9, 7}));
    const HubSummary& hub = page1.layout.keys[8].as<KeyContent::Hub>()->summary;
    EXPECT_EQ(hub.firstWaitingName, "title a");
    EXPECT_EQ(hub.activeTopicID, "agent:claude-code");
    EXPECT_EQ(hub.navigationUIDs, (std::vector<std::string>{b.uid(), a.uid()}));
    EXPECT_EQ(hub.waitingCount(), 2);  // every session counts

    const PadPlan page0 = PadLayoutPlanner::plan(sessions, 0, PadMode::grid(), "HID", {}, {}, {}, topics);
    EXPECT_EQ(keyID(page0, 1), "b");
    EXPECT_EQ(keyID(page0, 0), "-");  // c's own slot is 0-free, and it is outside the placement
    EXPECT_EQ(keyID(page0, 2), "-");
    EXPECT_FALSE(page0.layout.keys[8].as<KeyContent::Hub>()->summary.firstWaitingName);

    topics.pickerOpen = true;
    topics.pickerEpoch = 4;
    for (int i = 0; i < 10; ++i) {
        TopicSnapshot entry;
        entry.definition.id = i == 1 ? "agent:claude-code" : "t" + std::to_string(i);
        topics.entries.push_back(entry);
    }
    const PadPlan picker = PadLayoutPlanner::plan(sessions, 0, PadMode::grid(), "HID", {}, {}, {}, topics);
    EXPECT_TRUE(picker.layout.mode.is<PadMode::Grid>());
    for (size_t k = 0; k < 8; ++k) {
        const auto* key = picker.layout.keys[k].as<KeyContent::Topic>();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->key.selected, k == 1);
        EXPECT_EQ(key->key.epoch, 4u);
    }
    const auto* back = picker.layout.keys[8].as<KeyContent::NoticeCase>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->notice.title, "Back");
    EXPECT_EQ(back->notice.detail, "2 waiting");

    // Focus mode ignores the picker.
    const PadPlan focus = PadLayoutPlanner::plan(sessions, 0, PadMode::focus(b.uid()), "HID", {}, {}, {}, topics);
    EXPECT_EQ(focus.layout.mode, PadMode::focus(b.uid()));
    EXPECT_EQ(focus.topics, topics);
}

TEST(PadLayoutPlannerTopics, EmptyPlacement) {
    TopicPresentation topics;
    topics.active.definition.id = "project:none";
    std::vector<SessionSnapshot> sessions{session("a", 0)};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 3, PadMode::grid(), "HID", {}, {}, {}, topics);
    EXPECT_EQ(plan.pageCount, 1);
    EXPECT_EQ(plan.page, 0);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(plan.layout.keys[k], KeyContent::empty());
    EXPECT_TRUE(plan.layout.keys[8].as<KeyContent::Hub>()->summary.activeTopicEmpty);
}
