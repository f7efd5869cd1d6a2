#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/DemoSessionRow.hpp"
#include "VazadarScenes/Simulator/SimScript.hpp"

namespace vazadar {
namespace {

using A = SessionActivity;

struct Expected {
    double t;
    A activity;
    double since;  // from the scene epoch
    std::optional<std::string> tool;
    std::optional<std::string> detail;
    std::optional<std::string> message;
};

void expectActor(const SessionSnapshot& s, const Expected& e, const std::string& id, int64_t slot) {
    SCOPED_TRACE(id + " at " + std::to_string(e.t));
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.activity, e.activity);
    EXPECT_EQ(s.activitySince, sceneDate(e.since));
    EXPECT_EQ(s.lastEventAt, s.activitySince);
    EXPECT_EQ(s.toolLabel, e.tool);
    EXPECT_EQ(s.toolKind, e.tool ? std::optional(demoToolKind(*e.tool)) : std::nullopt);
    EXPECT_EQ(s.statusDetail, e.detail);
    EXPECT_EQ(s.messageText, e.message);
    EXPECT_EQ(s.messageID, e.message ? std::optional(id + "-msg") : std::nullopt);
    EXPECT_EQ(s.pendingApproval, std::nullopt);
    EXPECT_EQ(s.pendingQuestion, std::nullopt);
    EXPECT_EQ(s.slot, slot);
    EXPECT_EQ(s.agent, AgentKind::claudeCode);
    EXPECT_EQ(s.host, "local");
}

TEST(SimScriptTest, ActorsAfterTheirDecisionsFollowTheScript) {
    const std::string migrate = "Bash  npm run db:migrate";
    const std::string applied = "Migration applied. Three tables updated.";
    const std::string declined = "Okay, I won't run the migration. Tell me when you want it.";
    const Expected allow[] = {
        {-1, A::tool, 0, migrate, {}, {}},      {0, A::tool, 0, migrate, {}, {}},
        {1.99, A::tool, 0, migrate, {}, {}},    {2.0, A::streaming, 2, {}, {}, applied},
        {4.49, A::streaming, 2, {}, {}, applied}, {4.5, A::done, 4.5, {}, {}, applied},
        {100, A::done, 4.5, {}, {}, applied},
    };
    for (const auto& e : allow) expectActor(SimScript::approvalAfterAllow(e.t), e, "sim-a", 0);
    const Expected deny[] = {
        {-1, A::streaming, 0, {}, {}, declined},
        {2.49, A::streaming, 0, {}, {}, declined},
        {2.5, A::done, 2.5, {}, {}, declined},
    };
    for (const auto& e : deny) expectActor(SimScript::approvalAfterDeny(e.t), e, "sim-a", 0);

    const std::string light = "Switching the docs to the light theme.";
    const std::string dark = "Switching the docs to the dark theme.";
    const Expected answer[] = {
        {1.49, A::thinking, 0, {}, "apply the chosen theme", {}},
        {1.5, A::streaming, 1.5, {}, {}, dark},
        {3.99, A::streaming, 1.5, {}, {}, dark},
        {4.0, A::done, 4, {}, {}, dark},
    };
    for (const auto& e : answer) expectActor(SimScript::questionAfterAnswer(false, e.t), e, "sim-b", 4);
    expectActor(SimScript::questionAfterAnswer(true, 2), {2, A::streaming, 1.5, {}, {}, light}, "sim-b", 4);

    expectActor(SimScript::approvalDone(true), {0, A::done, -6, {}, {}, applied}, "sim-a", 0);
    expectActor(SimScript::approvalDone(false), {0, A::done, -6, {}, {}, declined}, "sim-a", 0);
    expectActor(SimScript::questionDone(true), {0, A::done, -6, {}, {}, light}, "sim-b", 4);
    EXPECT_EQ(SimScript::approvalDone(true).title, "api-server");
    EXPECT_EQ(SimScript::questionDone(false).title, "docs-site");
}

TEST(SimScriptTest, WaitingActorsCarryTheirRequests) {
    const SessionSnapshot a = SimScript::approvalWaiting(3);
    EXPECT_EQ(a.uid(), "claude-code/local/sim-a");
    EXPECT_EQ(a.uid(), SimScript::approvalUID());
    EXPECT_EQ(a.title, "api-server");
    EXPECT_EQ(a.activity, A::waitingPermission);
    EXPECT_EQ(a.activitySince, Date{786440150});
    EXPECT_EQ(a.statusDetail, "Bash  npm run db:migrate");
    EXPECT_EQ(a.slot, 3);
    ASSERT_TRUE(a.pendingApproval);
    EXPECT_EQ(a.pendingApproval->requestID, "site-keypad-sim-a:approval");
    EXPECT_EQ(a.pendingApproval->toolName, "Bash");
    EXPECT_EQ(a.pendingApproval->commandSummary, "npm run db:migrate");
    EXPECT_EQ(a.pendingApproval->requestedAt, Date{786440150});
    EXPECT_EQ(a.pendingApproval->maxAgeSeconds, 120);

    const SessionSnapshot b = SimScript::questionWaiting(4);
    EXPECT_EQ(b.uid(), "claude-code/local/sim-b");
    EXPECT_EQ(b.activity, A::waitingQuestion);
    EXPECT_EQ(b.activitySince, Date{786440148});
    EXPECT_EQ(b.statusDetail, "Which theme should the docs use?");
    EXPECT_EQ(b.pendingQuestion, SimScript::themeQuestion());

    const PendingQuestionInfo q = SimScript::themeQuestion();
    EXPECT_EQ(q.requestID, "site-keypad-sim-question");
    EXPECT_EQ(q.digest, std::string(64, '7'));
    EXPECT_EQ(q.requestedAt, Date{786440148});
    EXPECT_EQ(q.maxAgeSeconds, 600);
    ASSERT_EQ(q.questions.size(), 1u);
    EXPECT_EQ(q.questions[0].header, "Theme");
    ASSERT_EQ(q.questions[0].options.size(), 2u);
    EXPECT_EQ(q.questions[0].options[0].label, "Light");
    EXPECT_EQ(q.questions[0].options[1].label, "Dark");
    EXPECT_TRUE(q.isAnswerable());
}

TEST(SimScriptTest, ThePageHoldsBothActorsAndTheStage) {
    const auto page = SimScript::pad(SimScript::approvalWaiting(0), SimScript::questionDone(true));
    std::vector<std::string> ids;
    for (const auto& s : page) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"sim-a", "sim-s1", "sim-s2", "sim-s3", "sim-b", "sim-s5", "sim-s6",
                                             "sim-s7"}));
    const auto stage = SimScript::stageSessions();
    ASSERT_EQ(stage.size(), 6u);
    EXPECT_EQ(stage[2].toolLabel, "Edit  src/screens/home.tsx");
    EXPECT_EQ(stage[2].toolKind, demoToolKind("Edit"));
    EXPECT_EQ(stage[3].activitySince, Date{786438560});
    EXPECT_EQ(stage[4].agent, AgentKind::kimiCode);
    EXPECT_EQ(stage[4].statusDetail, "auto  96k -> 8k tokens");
    EXPECT_EQ(stage[5].messageID, "sim-s7-msg");
    const int64_t slots[] = {1, 2, 3, 5, 6, 7};
    for (size_t i = 0; i < stage.size(); ++i) EXPECT_EQ(stage[i].slot, slots[i]);
}

// The slot map is the grid order's at the scene epoch: the waiting sessions first, the newer
// wait first (A since -10 s, B since -12 s), then the working ones newest first, then the rest.
// The simulator's clips show A on key 0 and B on key 1 because of that rule; a change of it
// shows here first.
TEST(SimScriptTest, SlotMapPutsTheActorsOnTheFirstKeys) {
    const std::unordered_map<std::string, int64_t> expected = {
        {"claude-code/local/sim-a", 0}, {"claude-code/local/sim-b", 1}, {"codex/local/sim-s1", 2},
        {"antigravity/local/sim-s2", 3}, {"claude-code/local/sim-s3", 4}, {"kimi-code/local/sim-s6", 5},
        {"claude-code/local/sim-s7", 6}, {"codex/local/sim-s5", 7},
    };
    EXPECT_EQ(SimScript::slotByUID(), expected);
}

TEST(SimScriptTest, PinningKeepsUnknownSessionsAndOrder) {
    EXPECT_TRUE(SimScript::pinningSlots({}).empty());
    SessionSnapshot stranger = DemoSessionRow{.id = "other", .agent = AgentKind::codex, .slot = 42}.snapshot();
    const auto pinned = SimScript::pinningSlots({SimScript::questionWaiting(4), stranger});
    ASSERT_EQ(pinned.size(), 2u);
    EXPECT_EQ(pinned[0].slot, SimScript::slotByUID().at(SimScript::questionUID()));
    EXPECT_EQ(pinned[1], stranger);
}

}  // namespace
}  // namespace vazadar
