#include "Vazadar/VazadarApp/Popover/RequestDetailPanelState.hpp"

#include <gtest/gtest.h>

#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

const Date opened{1000};

SessionSnapshot question(std::vector<bool> multiSelect) {
    auto s = testing::session("q", 0, SessionActivity::waitingQuestion);
    PendingQuestionInfo info;
    info.requestID = "r";
    info.digest = "d";
    info.requestedAt = opened;
    info.maxAgeSeconds = 60;
    for (bool multi : multiSelect) {
        QuestionSpec spec;
        spec.text = "Which?";
        spec.multiSelect = multi;
        spec.options = {{.label = "a"}, {.label = "b"}, {.label = "c"}};
        info.questions.push_back(spec);
    }
    s.pendingQuestion = info;
    return s;
}

SessionSnapshot approval(AgentKind agent = AgentKind::claudeCode) {
    auto s = testing::session("p", 0, SessionActivity::waitingPermission, "local", agent);
    PendingApprovalInfo info;
    info.requestID = "r";
    info.toolName = "Bash";
    info.requestedAt = opened;
    info.maxAgeSeconds = 60;
    s.pendingApproval = info;
    return s;
}

TEST(RequestDetailPanelStateTest, OutcomeTexts) {
    using O = ApprovalDecisionOutcome;
    struct Case {
        O outcome;
        bool allow;
        AgentKind agent;
        const char* text;
    };
    const Case cases[] = {
        {O::sent, true, AgentKind::claudeCode, "Sent"},
        {O::delivered, true, AgentKind::claudeCode, "Allowed"},
        {O::delivered, false, AgentKind::claudeCode, "Denied"},
        {O::delivered, true, AgentKind::codex, "Sent to Codex"},
        {O::delivered, false, AgentKind::codex, "Sent to Codex"},
        {O::unknownRequest, true, AgentKind::claudeCode, "Request changed · Answer on screen"},
        {O::expired, false, AgentKind::codex, "Request changed · Answer on screen"},
        {O::disabled, true, AgentKind::claudeCode, "Request changed · Answer on screen"},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestDetailPanelState::outcomeText(c.outcome, c.allow, c.agent), c.text);
}

TEST(RequestDetailPanelStateTest, PicksToggleBySelectionKind) {
    RequestDetailPanelState state(question({false, true}));
    EXPECT_FALSE(state.picksAreValid());
    state.togglePick(0, 1);
    state.togglePick(0, 2);  // single select: replaces
    state.togglePick(1, 2);
    state.togglePick(1, 0);  // multi select: kept ascending
    EXPECT_EQ(state.picks(), (PopoverActions::Picks{{2}, {0, 2}}));
    EXPECT_TRUE(state.picksAreValid());
    state.togglePick(1, 2);
    state.togglePick(1, 0);  // picked again: removed
    EXPECT_EQ(state.picks(), (PopoverActions::Picks{{2}, {}}));
    EXPECT_FALSE(state.picksAreValid());
    state.togglePick(7, 0);  // no such question
    EXPECT_EQ(state.picks().size(), 2u);
}

TEST(RequestDetailPanelStateTest, DecisionsSetTheStatusAndEndAnswering) {
    const auto session = approval();
    std::function<void(ApprovalDecisionOutcome)> completion;
    std::vector<bool> decisions;
    auto actions = PopoverActions::inert();
    actions.decideAsync = [&](const SessionSnapshot& s, bool allow, std::function<void(ApprovalDecisionOutcome)> done) {
        EXPECT_EQ(s.uid(), session.uid());
        decisions.push_back(allow);
        completion = std::move(done);
    };
    int changes = 0;
    RequestDetailPanelState state(session, [&] { ++changes; });
    EXPECT_TRUE(state.answerable(session, true, opened.addingTimeInterval(60))) << "the window's end included";
    EXPECT_FALSE(state.answerable(session, true, opened.addingTimeInterval(61)));
    EXPECT_FALSE(state.answerable(session, false, opened)) << "agent not enabled";
    EXPECT_EQ(state.statusLine(true), std::nullopt);
    EXPECT_EQ(state.statusLine(false), "Answer on screen");

    state.decide(true, actions);
    EXPECT_EQ(decisions, std::vector<bool>{true});
    EXPECT_EQ(state.result(), "Sending…");
    EXPECT_FALSE(state.answerable(session, true, opened)) << "the buttons go at once";
    completion(ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(state.result(), "Allowed");
    EXPECT_EQ(state.statusLine(false), "Allowed");
    EXPECT_EQ(changes, 2);

    // A completion after the panel closed is dropped.
    {
        RequestDetailPanelState closing(session);
        closing.decide(false, actions);
    }
    completion(ApprovalDecisionOutcome::delivered);
}

TEST(RequestDetailPanelStateTest, SendAndHostTexts) {
    auto actions = PopoverActions::inert();
    PopoverActions::Picks sent;
    actions.answer = [&](const SessionSnapshot&, const PopoverActions::Picks& picks) {
        sent = picks;
        return true;
    };
    RequestDetailPanelState state(question({false}));
    state.togglePick(0, 1);
    state.send(actions);
    EXPECT_EQ(sent, (PopoverActions::Picks{{1}}));
    EXPECT_EQ(state.result(), "Sent");
    actions.answer = [](const SessionSnapshot&, const PopoverActions::Picks&) { return false; };
    RequestDetailPanelState refused(question({false}));
    refused.send(actions);
    EXPECT_EQ(refused.result(), "Request changed · Answer on screen");

    EXPECT_EQ(state.hostLine(), "Host: This computer");
    auto remote = approval(AgentKind::codex);
    remote.host = "build-box";
    RequestDetailPanelState far(remote);
    EXPECT_EQ(far.hostLine(), "Host: build-box");
    EXPECT_FALSE(far.isLocal());
    EXPECT_EQ(far.statusLine(false), "Answer in Codex");
}

}  // namespace
}  // namespace vazadar
