// Which sessions of ZCode, Antigravity, Kimi Code and outside adapters are shown, and what their
// snapshots and ordering times carry.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ZCode/ZCodeTaskSnapshots.hpp"
#include "VazadarSessions/Tracker/ReadyMadeSessions.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

const Date t0 = Date(800000000);
constexpr double recency = 3600;

struct Situation {
    const char* name;
    bool pinned;
    SessionActivity activity;
    double age;  // seconds since the last event
    bool background;
    bool showBackground;
    bool visible;
};

const Situation situations[] = {
    {"recent idle", false, SessionActivity::idle, recency, false, true, true},
    {"old idle", false, SessionActivity::idle, recency + 1, false, true, true},
    {"old but pinned", true, SessionActivity::idle, recency + 1, false, true, true},
    {"old but active", false, SessionActivity::thinking, recency + 1, false, true, true},
    {"hidden background, pinned and active", true, SessionActivity::thinking, 0, true, false, true},
    {"background shown", false, SessionActivity::idle, 0, true, true, true},
    {"not visible, pinned and active", true, SessionActivity::thinking, 0, false, true, false},
};

ShownRules rulesFor(const Situation& s) {
    return ShownRules{[pinned = s.pinned](const SessionKey&) { return pinned; }, t0, recency, s.showBackground};
}

ZCodeTaskState zcodeTask(const Situation& s) {
    ZCodeTaskState task{.id = "z", .firstSeenAt = t0.addingTimeInterval(-s.age), .isBackground = s.background};
    if (isActive(s.activity)) task.facts = ZCodeSessionFacts{.turnID = "t", .turnStartedAt = t0.addingTimeInterval(-s.age)};
    return task;
}

SessionSnapshot delivered(const AgentKind& kind, const Situation& s) {
    return SessionSnapshot::make({.id = "s",
                                  .agent = kind,
                                  .host = "local",
                                  .title = std::string("T"),
                                  .activity = s.activity,
                                  .activitySince = t0.addingTimeInterval(-s.age),
                                  .subagentCount = 0,
                                  .slot = 7,
                                  .openURL = std::nullopt,
                                  .isBackground = s.background,
                                  .receivesHooks = false,
                                  .lastEventAt = t0.addingTimeInterval(-s.age),
                                  .subagents = std::vector<SubagentSnapshot>{}});
}

AdapterSessionRow adapterRow(const Situation& s) {
    return AdapterSessionRow{.adapter = AgentKind("com.example"),
                             .host = "local",
                             .id = "a",
                             .activity = s.activity,
                             .isBackground = s.background,
                             .lastEventAt = t0.addingTimeInterval(-s.age),
                             .visible = s.visible};
}

TEST(ShownRules, AcrossTheFourSources) {
    struct Expected {
        bool zcode, antigravity, kimi, adapter;
    };
    // ZCode and adapters hide background sessions when they are hidden; the ready-made sources
    // leave that to their own output. Only adapters have a visibility of their own.
    const Expected expected[] = {
        {true, true, true, true},   {false, false, false, false}, {true, true, true, true},
        {true, true, true, true},   {false, true, true, false},   {true, true, true, true},
        {true, true, true, false},
    };
    for (size_t i = 0; i < std::size(situations); ++i) {
        const Situation& s = situations[i];
        ShownRules rules = rulesFor(s);
        EXPECT_EQ(zcodeTaskIsShown(zcodeTask(s), s.showBackground, s.pinned, t0, recency), expected[i].zcode) << s.name;
        EXPECT_EQ(readyMadeSessionIsShown(delivered(AgentKind::antigravity, s), rules), expected[i].antigravity) << s.name;
        EXPECT_EQ(readyMadeSessionIsShown(delivered(AgentKind::kimiCode, s), rules), expected[i].kimi) << s.name;
        EXPECT_EQ(adapterSessionIsShown(adapterRow(s), rules), expected[i].adapter) << s.name;
    }
}

TEST(ShownRules, ReadyMadeSessionsFeedTheOrderingTimes) {
    Situation recentDone{"done", false, SessionActivity::done, 10, false, true, true};
    std::vector<SessionSnapshot> out;
    GridSessionOrder::KeyMap<Date> done, signal;
    SessionSnapshot finished = delivered(AgentKind::antigravity, recentDone);
    finished.activitySince = t0.addingTimeInterval(-20);
    SessionSnapshot old = delivered(AgentKind::antigravity, situations[1]);
    old.id = "old";
    addReadyMadeSessions(out, {finished, old}, rulesFor(recentDone), done, signal);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], finished);
    SessionKey key{AgentKind::antigravity, "local", "s"};
    EXPECT_EQ(done.at(key), t0.addingTimeInterval(-20));
    EXPECT_EQ(signal.at(key), t0.addingTimeInterval(-10));
    EXPECT_FALSE(signal.contains(SessionKey{AgentKind::antigravity, "local", "old"}));
}

TEST(ShownRules, AdapterSnapshotCarriesToolFieldsOnlyWhileInATool) {
    AdapterSessionRow row = adapterRow(situations[0]);
    row.title = "Adapter task";
    row.toolLabel = "Bash make";
    row.toolKind = ToolKind::shell;
    row.liveText = true;
    row.activity = SessionActivity::tool;
    SessionSnapshot s = adapterSessionSnapshot(row);
    EXPECT_EQ(s.agent, AgentKind("com.example"));
    EXPECT_EQ(s.toolLabel, "Bash make");
    EXPECT_EQ(s.toolKind, ToolKind::shell);
    EXPECT_TRUE(s.receivesHooks);
    EXPECT_FALSE(s.entrypoint);
    row.activity = SessionActivity::thinking;
    s = adapterSessionSnapshot(row);
    EXPECT_FALSE(s.toolLabel);
    EXPECT_FALSE(s.toolKind);
}

TEST(ZCodeTaskSnapshotTest, QuestionsToolsAndTitles) {
    QuestionSpec spec{.text = "Pick?", .header = "H", .options = {{.label = "A"}, {.label = "B"}}};
    ZCodeRunningTool ask{.callID = "c", .name = "AskUserQuestion", .label = "AskUserQuestion", .questions = {spec}};
    ZCodeTaskState task{.id = "z", .firstSeenAt = t0, .indexTitle = "Title"};
    task.facts = ZCodeSessionFacts{.turnID = "t", .tools = {ZCodeRunningTool{.name = "Bash", .label = "Bash"}, ask},
                                   .text = "hello", .textID = "p1"};
    SessionSnapshot s = zcodeTaskSnapshot(
        task, {.activity = {SessionActivity::waitingQuestion, "AskUserQuestion", "Pick?"}, .since = t0});
    ASSERT_TRUE(s.pendingQuestion);
    EXPECT_EQ(s.pendingQuestion->questions, std::vector<QuestionSpec>{spec});
    EXPECT_EQ(s.pendingQuestion->requestedAt, t0);
    EXPECT_EQ(s.pendingQuestion->maxAgeSeconds, 600);
    EXPECT_FALSE(s.pendingQuestion->requestID);
    EXPECT_FALSE(s.toolLabel);
    EXPECT_EQ(s.messageText, "hello");
    EXPECT_EQ(s.messageID, "p1");
    EXPECT_EQ(s.entrypoint, "zcode-desktop");

    ask.startedAt = t0.addingTimeInterval(-5);
    EXPECT_EQ(zcodePendingQuestion(ask, t0)->requestedAt, t0.addingTimeInterval(-5));
    ask.questions.clear();
    EXPECT_FALSE(zcodePendingQuestion(ask, t0));

    s = zcodeTaskSnapshot(task, {.activity = {SessionActivity::tool, "Bash", std::nullopt, ToolKind::shell}, .since = t0});
    EXPECT_EQ(s.toolLabel, "Bash");
    EXPECT_FALSE(s.pendingQuestion);

    ZCodeSource::Output output;
    output.tasks = {task, ZCodeTaskState{.id = "untitled"},
                    ZCodeTaskState{.id = "fromSession", .facts = ZCodeSessionFacts{.title = "Session title"}}};
    EXPECT_EQ(zcodeTaskTitles(output),
              (std::map<std::string, std::string>{{"z", "Title"}, {"fromSession", "Session title"}}));
}

// A stand-in Kimi Code source that publishes ready-made snapshots through the real tracker.
class ReadyMadeThroughTracker : public TrackerTest {
protected:
    struct Publisher : TrackerSource {
        void stop() override {}
    };
    void SetUp() override {
        auto env = environment();
        env.sourceFactories[AgentKind::kimiCode] = [this](const TrackerSourceContext& context) {
            kimiContext = context;
            return std::make_shared<Publisher>();
        };
        make(std::move(env));
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::kimiCode};
        config.hookSocketPath = socketDir.string() + "/hooks.sock";
        ASSERT_TRUE(tracker->start(config));
    }
    TempFolder socketDir{"zsr"};
    TrackerSourceContext kimiContext;
};

TEST_F(ReadyMadeThroughTracker, OldSessionsAreLeftOutAndShownOnesKeepTheirFields) {
    Situation recent{"recent", false, SessionActivity::idle, 5, false, true, true};
    SessionSnapshot fresh = delivered(AgentKind::kimiCode, recent);
    fresh.id = "fresh";
    fresh.lastEventAt = fresh.activitySince = clock.now().addingTimeInterval(-5);
    fresh.model = "kimi-k2";
    SessionSnapshot stale = fresh;
    stale.id = "stale";
    stale.lastEventAt = clock.now().addingTimeInterval(-13 * 3600);
    kimiContext.publish({fresh, stale});
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SessionSnapshot>& list) { return findSession(list, "fresh"); }));
    auto list = recorder.last();
    EXPECT_FALSE(findSession(list, "stale"));
    EXPECT_EQ(findSession(list, "fresh")->model, "kimi-k2");
}

}  // namespace
}  // namespace vazadar::testing
