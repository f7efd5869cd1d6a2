#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"

#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Text/SessionActivityWords.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::session;

struct Expect {
    std::string title;
    std::string detail;
    bool tapEnabled = true;
};

void check(const KeyContent& content, const Expect& e, bool link = false) {
    auto label = PopoverKeyLabel::make(content, link);
    EXPECT_EQ(label.title, e.title);
    EXPECT_EQ(label.detail, e.detail) << e.title;
    EXPECT_EQ(label.tapEnabled, e.tapEnabled) << e.title;
}

TEST(PopoverKeyLabelTest, ActivityWords) {
    const char* words[] = {"Empty", "Starting", "Idle", "Thinking", "Tool", "Writing", "Waiting for approval",
                           "Question", "Done", "Error", "Compacting", "Offline"};
    for (size_t i = 0; i < sessionActivityAllCases.size(); ++i) {
        EXPECT_EQ(PopoverKeyLabel::activityTitle(sessionActivityAllCases[i]), words[i]);
        EXPECT_EQ(SessionActivityWords::title(sessionActivityAllCases[i]), words[i]);
    }
    EXPECT_EQ(SessionActivityWords::motionCaption(SessionActivity::waitingPermission), "sonar ring 1.6 s");
    EXPECT_EQ(SessionActivityWords::motionCaption(SessionActivity::offline), "static, dimmed");
}

TEST(PopoverKeyLabelTest, PlainKeys) {
    check(KeyContent::empty(), {"Empty", ""});
    check(KeyContent::empty(), {"Empty", "Opens the link set for empty keys"}, true);
    check(KeyContent::session(session("a", 0, SessionActivity::thinking)), {"title a", "Thinking"});
    check(KeyContent::session(session("a", 0, SessionActivity::streaming)), {"title a", "Writing"});
    check(KeyContent::notice(Notice{"Keypad busy", std::nullopt, Notice::Tone::attention}), {"Keypad busy", ""});
    check(KeyContent::notice(Notice{"Keypad busy", "Close the other app", Notice::Tone::error}),
          {"Keypad busy", "Close the other app"});
    auto hub = PopoverKeyLabel::make(KeyContent::hub(HubSummary{}));
    EXPECT_EQ(hub.title, "Hub");
    EXPECT_TRUE(hub.hub.has_value());
}

TEST(PopoverKeyLabelTest, FocusParts) {
    auto s = session("a", 0, SessionActivity::tool);
    s.model = "opus";
    s.statusDetail = "Running tests";
    s.toolLabel = "Bash npm test";
    s.messageText = "Working on it";
    SubagentSnapshot helper;
    helper.id = "h1";
    helper.name = "Explorer";
    helper.activity = SessionActivity::thinking;
    s.subagents = {helper, helper};
    auto f = [&](FocusPart part) { return KeyContent::focus(s, std::move(part)); };
    using F = ApprovalFeedback;
    check(f(FocusPart::text(0)), {"Text 1", "Working on it"});
    check(f(FocusPart::text(4)), {"Text 5", "Working on it"});
    check(f(FocusPart::approveDeny({0, std::nullopt})), {"Deny", ""});
    check(f(FocusPart::approveDeny({0, F::denied})), {"Denied", ""});
    check(f(FocusPart::approveAllow({0.5, std::nullopt})), {"Allow", "Hold on keypad"});
    check(f(FocusPart::approveAllow({1, F::sent})), {"Sent", "Hold on keypad"});
    check(f(FocusPart::approveAllow({1, F::allowed})), {"Allowed", "Hold on keypad"});
    check(f(FocusPart::subagentsSummary({3, 5, 0, 1})), {"Back to session", "3 of 5 helpers"});
    check(f(FocusPart::questionOption({2, "Yes", "go ahead", true, false, true, false})), {"\u2713 2. Yes", "go ahead", false});
    check(f(FocusPart::questionOption({1, "No", "", false, false, false, false})), {"1. No", ""});
    check(f(FocusPart::questionText(0, QuestionStrip{"Scope", "Which files?"})), {"Scope", "Which files?"});
    check(f(FocusPart::questionOther(true, false)), {"Other", "", false});
    check(f(FocusPart::orb()), {"Tool", ""});
    check(f(FocusPart::title()), {"title a", "opus"});
    check(f(FocusPart::status()), {"Tool", "Running tests"});
    check(f(FocusPart::agents()), {"Helpers", "2 helpers"});

    auto sub = PopoverKeyLabel::make(f(FocusPart::subagent(helper)));
    EXPECT_EQ(sub.title, "Explorer");
    EXPECT_EQ(sub.detail, "Thinking");
    ASSERT_TRUE(sub.session.has_value());
    EXPECT_NE(sub.session->uid(), s.uid());
    EXPECT_EQ(PopoverKeyLabel::make(f(FocusPart::orb())).session, s);

    s.statusDetail.reset();
    check(f(FocusPart::status()), {"Tool", "Bash npm test"});
    s.toolLabel.reset();
    check(f(FocusPart::status()), {"Tool", ""});

    PendingApprovalInfo approval;
    approval.toolName = "Bash";
    approval.command = "rm -rf build";
    s.pendingApproval = approval;
    check(f(FocusPart::text(0)), {"Text 1", "Allow Bash?\n\nrm -rf build"});
}

TEST(PopoverKeyLabelTest, SendKeyByMode) {
    struct Case {
        QuestionSendMode mode;
        std::string bottom;
        Expect expect;
    };
    using M = QuestionSendMode;
    const Case cases[] = {
        {M::send, "2 of 2", {"Send", "2 of 2"}},
        {M::next, "1 of 2", {"Next", "1 of 2"}},
        {M::sent, "", {"Sent", ""}},
        {M::answered, "x", {"Answered", "x"}},
        {M::closed, "x", {"Closed", "x"}},
        {M::notSent, "x", {"Notsent", "x"}},
        {M::answerOnMac, "x", {"Answer on computer", "tap"}},
        {M::hidden, "", {"Question", "", false}},
        {M::hidden, "Pick one", {"Pick one", "", false}},
    };
    auto s = session("a", 0, SessionActivity::waitingQuestion);
    for (const auto& c : cases)
        check(KeyContent::focus(s, FocusPart::questionSend(QuestionSendState(c.mode, 0, true, c.bottom))), c.expect);
}

TEST(PopoverKeyLabelTest, SpokenTexts) {
    HubSummary hub;
    hub.counts = {{SessionActivity::waitingPermission, 1}, {SessionActivity::waitingQuestion, 1},
                  {SessionActivity::tool, 2}, {SessionActivity::thinking, 1}, {SessionActivity::done, 1}};
    hub.agentCounts = {{AgentKind::codex, 2}, {AgentKind::claudeCode, 4}};
    EXPECT_EQ(PopoverKeyLabel::make(KeyContent::hub(hub)).accessibilityText(),
              "Hub\n2 waiting \u00B7 3 working \u00B7 1 done\nClaude Code: 4\nCodex: 2");
    hub.agentCounts.clear();
    EXPECT_EQ(PopoverKeyLabel::make(KeyContent::hub(hub)).accessibilityText(),
              "Hub\n2 waiting \u00B7 3 working \u00B7 1 done\n");
    hub.agentCounts = {{AgentKind("org.example.bot"), 1}};
    EXPECT_EQ(PopoverKeyLabel::make(KeyContent::hub(hub)).hubText(),
              "Hub\n2 waiting \u00B7 3 working \u00B7 1 done\norg.example.bot: 1");

    auto s = session("a", 0, SessionActivity::done);
    s.messageText = "All done.\n  Tests pass.  \n\n  \n";
    EXPECT_EQ(PopoverKeyLabel::make(KeyContent::session(s)).accessibilityText(), "title a\nDone\nTests pass.");
    EXPECT_EQ(PopoverKeyLabel::make(KeyContent::empty()).accessibilityText(), "Empty");
    EXPECT_EQ(PopoverKeyLabel::make(KeyContent::notice(Notice{"A", "B"})).accessibilityText(), "A\nB");
}

}  // namespace
}  // namespace vazadar
