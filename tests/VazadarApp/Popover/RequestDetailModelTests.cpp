#include "Vazadar/VazadarApp/Popover/RequestDetailModel.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

const Date asked{5000};

PendingQuestionInfo question() {
    PendingQuestionInfo q;
    q.requestID = "q1";
    q.digest = "d1";
    q.requestedAt = asked;
    q.maxAgeSeconds = 60;
    q.questions = {QuestionSpec{"Which?", "Pick", false, {{"A", "first"}, {"B", ""}}},
                   QuestionSpec{"More?", "", true, {{"", ""}, {"Y", "yes"}, {"Z", ""}}}};
    return q;
}

PendingApprovalInfo approval() {
    PendingApprovalInfo a;
    a.requestID = "r1";
    a.toolName = "Bash";
    a.command = "ls";
    a.requestText = "ls";
    a.requestedAt = asked;
    a.maxAgeSeconds = 60;
    return a;
}

SessionSnapshot asking(AgentKind agent = AgentKind::claudeCode, std::string host = "local") {
    auto s = testing::session("s1", 0, SessionActivity::waitingQuestion, host, agent);
    s.pendingQuestion = question();
    return s;
}

SessionSnapshot approving(AgentKind agent = AgentKind::claudeCode, std::string host = "local") {
    auto s = testing::session("s1", 0, SessionActivity::waitingPermission, host, agent);
    s.pendingApproval = approval();
    return s;
}

SessionSnapshot codexDesktop() {
    auto s = approving(AgentKind::codex);
    s.pendingApproval->desktopTarget = CodexDesktopApprovalTarget{"s1", "local", "r1"};
    s.pendingApproval->availableDecisions = std::vector<std::string>{"accept", "decline"};
    return s;
}

SessionSnapshot codexAppServer(std::string targetHost) {
    auto s = approving(AgentKind::codex, "remote-1");
    s.pendingApproval->appServerTarget = CodexAppServerApprovalTarget{targetHost, "s1", "t", "i", "r1"};
    s.pendingApproval->availableDecisions = std::vector<std::string>{"accept"};
    return s;
}

TEST(RequestDetailModelTest, Answerability) {
    struct Case {
        const char* name;
        std::function<SessionSnapshot()> displayed;
        std::function<void(SessionSnapshot&)> changeLive;  // applied to a copy of the displayed one
        double age;
        bool answerable;
    };
    auto same = [](SessionSnapshot&) {};
    const Case cases[] = {
        {"question", [] { return asking(); }, same, 30, true},
        {"question at its deadline", [] { return asking(); }, same, 60, true},
        {"question just past it", [] { return asking(); }, same, 60.001, false},
        {"question replaced", [] { return asking(); }, [](auto& s) { s.pendingQuestion->requestID = "q2"; }, 1, false},
        {"question text changed", [] { return asking(); }, [](auto& s) { s.pendingQuestion->questions[0].text = "?"; }, 1,
         false},
        {"moved on", [] { return asking(); }, [](auto& s) { s.activity = SessionActivity::thinking; }, 1, false},
        {"codex question", [] { return asking(AgentKind::codex); }, same, 1, false},
        {"kimi question", [] { return asking(AgentKind::kimiCode); }, same, 1, false},
        {"adapter question", [] { return asking(AgentKind("org.example.bot")); }, same, 1, true},
        {"remote question", [] { return asking(AgentKind::claudeCode, "box"); }, same, 1, false},
        {"unanswerable question", [] {
             auto s = asking();
             s.pendingQuestion->digest.reset();
             return s;
         }, same, 1, false},
        {"approval", [] { return approving(); }, same, 1, true},
        {"approval expired", [] { return approving(); }, same, 61, false},
        {"approval changed", [] { return approving(); }, [](auto& s) { s.pendingApproval->command = "rm"; }, 1, false},
        {"thinking with request attached", [] {
             auto s = approving();
             s.activity = SessionActivity::thinking;
             return s;
         }, same, 1, false},
        {"codex desktop", codexDesktop, same, 1, true},
        {"codex no target", [] { return approving(AgentKind::codex); }, same, 1, false},
        {"codex desktop other host", [] {
             auto s = codexDesktop();
             s.pendingApproval->desktopTarget->hostID = "other";
             return s;
         }, same, 1, false},
        {"codex no decisions", [] {
             auto s = codexDesktop();
             s.pendingApproval->availableDecisions = std::vector<std::string>{"maybe"};
             return s;
         }, same, 1, false},
        {"codex app server on its host", [] { return codexAppServer("remote-1"); }, same, 1, true},
        {"codex app server elsewhere", [] { return codexAppServer("remote-2"); }, same, 1, false},
        {"remote claude approval", [] { return approving(AgentKind::claudeCode, "box"); }, same, 1, false},
    };
    for (const auto& c : cases) {
        RequestDetailModel model{c.displayed()};
        auto live = model.session;
        c.changeLive(live);
        const Date now{asked.secondsSinceReferenceDate + c.age};
        EXPECT_EQ(model.answerableOnScreen(live, true, now), c.answerable) << c.name;
        EXPECT_FALSE(model.answerableOnScreen(live, false, now)) << c.name;
        EXPECT_FALSE(model.answerableOnScreen(std::nullopt, true, now)) << c.name;
    }
}

TEST(RequestDetailModelTest, RequestTexts) {
    struct Case {
        const char* name;
        std::function<void(SessionSnapshot&)> set;
        const char* text;
        bool shortened;
    };
    const Case cases[] = {
        {"approval", [](auto& s) { s.pendingApproval = approval(); s.pendingApproval->cwd = "/src"; },
         "Allow Bash?\n\nls\n\n/src", false},
        {"approval without text", [](auto& s) { s.pendingApproval = approval(); s.pendingApproval->requestText.reset(); },
         "Allow Bash?\n\nls", true},
        {"approval shortened", [](auto& s) { s.pendingApproval = approval(); s.pendingApproval->shortenedBySource = true; },
         "Allow Bash?\n\nls", true},
        {"question built", [](auto& s) { s.pendingQuestion = question(); },
         "Which?\nA \u2014 first\nB\n\nMore?\n\nY \u2014 yes\nZ", false},
        {"question own text", [](auto& s) { s.pendingQuestion = question(); s.pendingQuestion->requestText = ""; }, "",
         false},
        {"question shortened", [](auto& s) { s.pendingQuestion = question(); s.pendingQuestion->shortenedBySource = true; },
         "Which?\nA \u2014 first\nB\n\nMore?\n\nY \u2014 yes\nZ", true},
        {"nothing", [](auto&) {}, "Request text unavailable. Open the native prompt.", true},
        {"empty request text", [](auto& s) { s.requestText = ""; s.statusDetail = "Waiting"; }, "Waiting", false},
        {"tool label", [](auto& s) { s.toolLabel = "Edit"; s.requestShortenedBySource = true; s.requestText = ""; },
         "Edit", true},
        {"request text", [](auto& s) { s.requestText = "Do it?"; }, "Do it?", false},
    };
    for (const auto& c : cases) {
        auto s = testing::session("s1", 0, SessionActivity::waitingPermission);
        c.set(s);
        RequestDetailModel model{s};
        EXPECT_EQ(model.requestText(), c.text) << c.name;
        EXPECT_EQ(model.shortenedBySource(), c.shortened) << c.name;
    }
    auto codex = codexDesktop();
    codex.pendingApproval->requestText.reset();
    EXPECT_FALSE(RequestDetailModel{codex}.shortenedBySource());
}

TEST(RequestDetailModelTest, Picks) {
    using Picks = std::vector<std::vector<int64_t>>;
    const auto q = question();
    struct Case {
        Picks picks;
        bool valid;
    };
    const Case cases[] = {
        {{{0}, {1, 2}}, true}, {{{0, 1}, {1}}, false}, {{{0}, {1, 1}}, false}, {{{2}, {0}}, false},
        {{{0}, {}}, false},    {{{0}}, false},         {{{-1}, {0}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestDetailModel::picksAreValid(c.picks, q), c.valid);
    EXPECT_TRUE(RequestDetailModel::picksAreValid({}, PendingQuestionInfo{}));
}

}  // namespace
}  // namespace vazadar
