#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "VazadarContracts/Topics/TopicHubWording.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using namespace DetailTileTextBuilder;
using Lines = std::vector<std::string>;

const Date now{100000};

SessionSnapshot since(SessionActivity activity, double seconds) {
    auto s = testing::session("a", 0, activity);
    s.activitySince = Date{now.secondsSinceReferenceDate - seconds};
    s.lastEventAt = now;
    return s;
}

TEST(DetailTileTextBuilderTest, SessionTiles) {
    struct Case {
        const char* name;
        std::function<SessionSnapshot()> session;
        const char* state;
        const char* tool;
        const char* timer;
        Lines lines;
    };
    using A = SessionActivity;
    const Case cases[] = {
        {"quiet local session", [] { return since(A::starting, 5); }, "Starting", "", "5s", {}},
        {"agent count status hidden", [] {
             auto s = since(A::thinking, 75);
             s.statusDetail = "3 agents";
             s.subagentCount = 3;
             return s;
         }, "Thinking", "", "1:15", {"+3 agents"}},
        {"one agent", [] {
             auto s = since(A::thinking, 3700);
             s.statusDetail = "1 agent";
             s.subagentCount = 1;
             return s;
         }, "Thinking", "", "1h", {"+1 agent"}},
        {"error word equals state", [] {
             auto s = since(A::error, 45);
             s.statusDetail = "Error\nmore";
             return s;
         }, "Error", "", "45s", {}},
        {"thinking status line", [] {
             auto s = since(A::thinking, 1);
             s.statusDetail = "  Planning the fix\nsecond";
             return s;
         }, "Thinking", "", "0:01", {"Planning the fix"}},
        {"idle two days", [] { return since(A::done, 172800); }, "Done", "", "2d", {}},
        {"tool word only", [] {
             auto s = since(A::tool, 10);
             s.toolLabel = "Bash  npm test";
             s.messageText = "npm test\n";
             return s;
         }, "Tool", "Bash", "0:10", {"npm test"}},
        {"approval tool name", [] {
             auto s = since(A::waitingPermission, 10);
             s.pendingApproval = PendingApprovalInfo{};
             s.pendingApproval->toolName = "Edit";
             s.pendingApproval->command = "main.cpp";
             return s;
         }, "Waiting for approval", "Edit", "0:10", {"Allow Edit?", "main.cpp"}},
        {"idle keeps no tool", [] {
             auto s = since(A::idle, 45);
             s.toolLabel = "Read";
             s.statusDetail = "Idle";
             return s;
         }, "Idle", "", "45s", {}},
        {"question and message", [] {
             auto s = since(A::waitingQuestion, 2);
             s.pendingQuestion = PendingQuestionInfo{};
             s.pendingQuestion->questions = {QuestionSpec{"Which one?"}};
             s.messageText = "I need input\n\n";
             return s;
         }, "Question", "", "0:02", {"Which one?", "I need input"}},
        {"remote", [] {
             auto s = since(A::done, 1);
             s.host = "build-box";
             s.messageText = "title a";
             return s;
         }, "Done", "", "1s", {"on build-box"}},
    };
    for (const auto& c : cases) {
        const SessionSnapshot s = c.session();
        auto t = make(KeyContent::session(s), now);
        EXPECT_EQ(t.kind, DetailTileText::Kind::session) << c.name;
        EXPECT_EQ(t.uid, s.uid()) << c.name;
        EXPECT_EQ(t.title, "title a") << c.name;
        EXPECT_EQ(t.provider, "Claude Code") << c.name;
        EXPECT_EQ(t.agent, AgentKind::claudeCode) << c.name;
        EXPECT_EQ(t.isRemote, s.host != "local") << c.name;
        EXPECT_EQ(t.state, c.state) << c.name;
        EXPECT_EQ(t.tool, c.tool) << c.name;
        EXPECT_EQ(t.timer, c.timer) << c.name;
        EXPECT_EQ(t.lines, c.lines) << c.name;
        EXPECT_TRUE(t.exitLine.empty() && t.hubAccessibility.empty() && !t.focusHeader) << c.name;
    }
}

TEST(DetailTileTextBuilderTest, LineFilter) {
    struct Case {
        Lines candidates, excluding, kept;
    };
    const Case cases[] = {
        {{"Fix", "Thinking", "a", "  a\t", "   ", "b"}, {"Fix", "Thinking", ""}, {"a", "b"}},
        {{" x ", "x"}, {" x "}, {"x"}},
        {{"line\nbreak"}, {}, {"line\nbreak"}},
        {{}, {"a"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(uniqueTileLines(c.candidates, c.excluding), c.kept);
}

TEST(DetailTileTextBuilderTest, HubTiles) {
    struct Case {
        const char* name;
        std::function<HubSummary()> hub;
        const char* state;
        SessionActivity activity;
        const char* timer;
        const char* spoken;
    };
    const Case cases[] = {
        {"waiting and working", [] {
             HubSummary h;
             h.counts = {{SessionActivity::waitingPermission, 1}, {SessionActivity::waitingQuestion, 1},
                         {SessionActivity::tool, 5}};
             h.firstWaitingName = "Fix build";
             return h;
         }, "2 waiting", SessionActivity::waitingPermission, "", "Hub, 2 waiting, Fix build"},
        {"one error", [] {
             HubSummary h;
             h.counts = {{SessionActivity::error, 1}};
             h.page = 1;
             h.pageCount = 3;
             return h;
         }, "Quiet", SessionActivity::idle, "Page 2 of 3", "Hub, 1 error, none waiting"},
        {"nothing", [] { return HubSummary{}; }, "Quiet", SessionActivity::idle, "", "Hub, Quiet, none waiting"},
        {"working with a waiting target", [] {
             HubSummary h;
             h.counts = {{SessionActivity::thinking, 2}};
             h.pageCount = 1;
             h.waitingTarget = HubWaitingTarget{"u", "Deploy", AgentKind::codex, "local", 1, 3};
             return h;
         }, "2 working", SessionActivity::thinking, "", "Hub, 2 working, Deploy, Page 2 of 3"},
    };
    for (const auto& c : cases) {
        auto t = make(KeyContent::hub(c.hub()), now);
        EXPECT_EQ(t.kind, DetailTileText::Kind::hub) << c.name;
        EXPECT_EQ(t.title, "Hub") << c.name;
        EXPECT_EQ(t.state, c.state) << c.name;
        EXPECT_EQ(t.activity, c.activity) << c.name;
        EXPECT_EQ(t.timer, c.timer) << c.name;
        EXPECT_EQ(t.hubAccessibility, c.spoken) << c.name;
        EXPECT_FALSE(t.agent.has_value()) << c.name;
    }
    HubSummary h;
    h.counts = {{SessionActivity::done, 1}};
    h.agentCounts = {{AgentKind::codex, 1}};
    EXPECT_EQ(make(KeyContent::hub(h), now).lines, (Lines{"0 waiting \u00B7 0 working \u00B7 1 done", "Codex: 1"}));
}

TEST(DetailTileTextBuilderTest, HubWithAnActiveTopic) {
    HubSummary h;
    h.counts = {{SessionActivity::waitingPermission, 1}, {SessionActivity::thinking, 2}};
    h.agentCounts = {{AgentKind::claudeCode, 3}};
    h.activeTopicID = "project:app";
    h.activeTopicName = "app";
    h.globalTarget = HubNavigationTarget{};
    h.globalTarget->displayName = "Deploy";
    h.globalTarget->destinationTopicID = "project:infra";
    h.globalTarget->destinationTopicName = "infra";
    const TopicHubWording wording(h, false);
    ASSERT_FALSE(wording.destination.empty());
    auto t = make(KeyContent::hub(h), now);
    EXPECT_EQ(t.state, wording.headline);
    EXPECT_EQ(t.lines, (Lines{"Deploy", wording.destination}));
    EXPECT_EQ(t.hubAccessibility, "Hub, 1 waiting, Deploy, " + wording.destination);

    // Nothing waiting in an empty topic: the headline names it; the count lines stay.
    HubSummary quiet;
    quiet.activeTopicID = "project:app";
    quiet.activeTopicName = "app";
    quiet.activeTopicEmpty = true;
    quiet.agentCounts = {{AgentKind::codex, 1}};
    const TopicHubWording empty(quiet, false);
    ASSERT_TRUE(empty.empty);
    auto q = make(KeyContent::hub(quiet), now);
    EXPECT_EQ(q.state, empty.headline);
    EXPECT_EQ(q.lines, (Lines{"0 waiting \u00B7 0 working \u00B7 0 done", "Codex: 1"}));
    EXPECT_EQ(q.hubAccessibility, "Hub, " + empty.headline + ", none waiting");
}

TEST(DetailTileTextBuilderTest, FocusNoticeAndEmptyKeys) {
    auto s = since(SessionActivity::tool, 10);
    s.title = "Fix build";
    s.model = "opus";
    s.toolLabel = "Bash ls";
    auto title = make(KeyContent::focus(s, FocusPart::title()), now);
    EXPECT_EQ(title.kind, DetailTileText::Kind::other);
    EXPECT_EQ(title.title, "Fix build");
    EXPECT_EQ(title.state, "Tool");
    EXPECT_EQ(title.tool, "Bash");
    EXPECT_EQ(title.uid, s.uid());
    EXPECT_EQ(title.lines, (Lines{"opus"}));

    auto status = make(KeyContent::focus(s, FocusPart::status()), now);
    EXPECT_EQ(status.title, "Tool");
    EXPECT_EQ(status.lines, (Lines{"Bash ls", "Fix build"}));

    SubagentSnapshot helper;
    helper.id = "h";
    helper.name = "Explorer";
    helper.activity = SessionActivity::thinking;
    auto sub = make(KeyContent::focus(s, FocusPart::subagent(helper)), now);
    EXPECT_EQ(sub.title, "Explorer");
    EXPECT_EQ(sub.lines, (Lines{"Thinking"}));
    EXPECT_EQ(sub.state, "Thinking");

    auto notice = make(KeyContent::notice(Notice{"Keypad busy", "Close the other app\n\nthen retry"}), now);
    EXPECT_EQ(notice.kind, DetailTileText::Kind::other);
    EXPECT_EQ(notice.lines, (Lines{"Close the other app", "then retry"}));
    EXPECT_TRUE(notice.uid.empty());

    auto empty = make(KeyContent::empty(), now);
    DetailTileText expected(DetailTileText::Kind::empty);
    expected.title = "Empty";
    EXPECT_EQ(empty, expected);
}

}  // namespace
}  // namespace vazadar
