#include "Vazadar/VazadarUI/Popover/RequestDetailPanel.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

const Date opened{1000};

SessionSnapshot approval(std::string text) {
    auto s = testing::session("p", 0, SessionActivity::waitingPermission);
    PendingApprovalInfo info;
    info.requestID = "r";
    info.toolName = "Bash";
    info.requestText = std::move(text);
    info.requestedAt = opened;
    info.maxAgeSeconds = 60;
    s.pendingApproval = info;
    return s;
}

TEST(RequestDetailPanelTest, ButtonsGoWhenTheAnswerWindowEnds) {
    testing::qtTestApplication();
    Date now = opened;
    const auto session = approval("rm -rf build");
    RequestDetailPanel panel(session, nullptr, [&] { return now; });
    panel.apply(session, true, PopoverActions::inert(), {});
    panel.show();
    EXPECT_TRUE(panel.allowButton()->isVisible());
    EXPECT_TRUE(panel.denyButton()->isVisible());
    EXPECT_FALSE(panel.sendButton()->isVisible());
    EXPECT_FALSE(panel.statusLabel()->isVisible());
    now = opened.addingTimeInterval(61);
    panel.refresh();  // what the one-second re-check does
    EXPECT_FALSE(panel.allowButton()->isVisible());
    EXPECT_FALSE(panel.denyButton()->isVisible());
    EXPECT_EQ(panel.statusLabel()->text(), "Answer on screen");
}

TEST(RequestDetailPanelTest, TheRecheckRunsOnItsOwn) {
    testing::qtTestApplication();
    Date now = opened;
    const auto session = approval("ls");
    RequestDetailPanel panel(session, nullptr, [&] { return now; }, 1);
    panel.apply(session, true, PopoverActions::inert(), {});
    panel.show();
    now = opened.addingTimeInterval(61);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.allowButton()->isVisible(); }, 5000));
}

TEST(RequestDetailPanelTest, AllowSendsTheDecisionAndShowsTheOutcome) {
    testing::qtTestApplication();
    const auto session = approval("ls");
    std::function<void(ApprovalDecisionOutcome)> completion;
    auto actions = PopoverActions::inert();
    std::vector<bool> decisions;
    actions.decideAsync = [&](const SessionSnapshot&, bool allow, std::function<void(ApprovalDecisionOutcome)> done) {
        decisions.push_back(allow);
        completion = std::move(done);
    };
    int closes = 0;
    RequestDetailPanel panel(session, nullptr, [] { return opened; });
    panel.apply(session, true, actions, [&] { ++closes; });
    panel.show();
    QTest::mouseClick(panel.allowButton(), Qt::LeftButton);
    EXPECT_EQ(decisions, std::vector<bool>{true});
    EXPECT_FALSE(panel.allowButton()->isVisible());
    EXPECT_EQ(panel.statusLabel()->text(), QString::fromUtf8("Sending…"));
    completion(ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(panel.statusLabel()->text(), "Allowed");
    QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST(RequestDetailPanelTest, AgentTextShowsLiterally) {
    testing::qtTestApplication();
    const std::string markup = "echo <b>x</b> <img src=/etc/passwd> &x";
    auto session = approval(markup);
    session.title = "<b>title</b> &x";
    session.host = "build-box";
    RequestDetailPanel panel(session, nullptr, [] { return opened; });
    panel.apply(session, true, PopoverActions::inert(), {});
    EXPECT_TRUE(panel.requestBox()->isReadOnly());
    EXPECT_TRUE(panel.requestBox()->toPlainText().contains(QString::fromStdString(markup)));
    EXPECT_EQ(panel.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.titleLabel()->text(), "<b>title</b> &x");
    // Remote: no opening here, and a line that points to the host.
    EXPECT_FALSE(panel.openButton()->isEnabled());
    EXPECT_EQ(panel.remoteLabel()->text(), "Open the native prompt on build-box");
    for (auto* label : panel.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(RequestDetailPanelTest, OptionsPickAndSend) {
    testing::qtTestApplication();
    auto session = testing::session("q", 0, SessionActivity::waitingQuestion);
    PendingQuestionInfo info;
    info.requestID = "r";
    info.digest = "d";
    info.requestedAt = opened;
    info.maxAgeSeconds = 60;
    QuestionSpec spec;
    spec.text = "Pick & go";
    spec.options = {{.label = "R&D"}, {.label = "Ops"}};
    info.questions = {spec};
    session.pendingQuestion = info;
    PopoverActions::Picks answered;
    auto actions = PopoverActions::inert();
    actions.answer = [&](const SessionSnapshot&, const PopoverActions::Picks& picks) {
        answered = picks;
        return true;
    };
    RequestDetailPanel panel(session, nullptr, [] { return opened; });
    panel.apply(session, true, actions, {});
    panel.show();
    ASSERT_EQ(panel.optionButtons().size(), 1u);
    EXPECT_EQ(panel.optionButtons()[0][0]->text(), "R&&D");
    EXPECT_FALSE(panel.sendButton()->isEnabled());
    QTest::mouseClick(panel.optionButtons()[0][1], Qt::LeftButton);
    EXPECT_EQ(panel.optionButtons()[0][1]->text(), QString::fromUtf8("✓ Ops"));
    EXPECT_TRUE(panel.sendButton()->isEnabled());
    QTest::mouseClick(panel.sendButton(), Qt::LeftButton);
    EXPECT_EQ(answered, (PopoverActions::Picks{{1}}));
    EXPECT_EQ(panel.statusLabel()->text(), "Sent");
    EXPECT_FALSE(panel.sendButton()->isVisible());
}

}  // namespace
}  // namespace vazadar
