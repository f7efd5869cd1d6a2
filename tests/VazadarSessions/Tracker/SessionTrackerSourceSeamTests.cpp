// The source seam as a source other than Claude Code uses it: records it creates through the
// host are published with what it adds, its ended sessions are reported to it, work it posts
// or schedules for an earlier run is dropped, and its agent's traits decide which hook events
// and keypad requests reach it.
#include <algorithm>
#include <atomic>
#include <memory>

#include "VazadarPlatform/Net/URL.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

// Keeps one record per hook event's session and enriches it for snapshots.
class RecordingSource : public TrackerSource {
public:
    explicit RecordingSource(TrackerSourceContext context) : context(std::move(context)) {}

    void stop() override {}
    void noteHookEvent(const HookEvent& event) override {
        ++notedEvents;
        SessionKey key{event.agent, event.host, event.sessionID};
        auto& records = context.host->records();
        SessionRecord record = records.contains(key) ? records.at(key) : SessionRecord(key, event.receivedAt);
        record.apply(event);
        records.insert_or_assign(key, std::move(record));
        if (event.name.rawValue == "SessionEnd") context.host->endSession(key, event.receivedAt);
    }
    bool sessionEnding(const SessionKey& key, const SessionRecord* record, Date) override {
        ended.push_back(key.id);
        endedWithRecord = record != nullptr;
        return false;
    }
    void decorateSnapshot(const SessionRecord&, SessionSnapshot& snapshot) const override {
        snapshot.openURL = URL::fromString("https://example.test/" + snapshot.id);
    }
    std::vector<SubagentSnapshot> subagentSnapshots(const SessionRecord& record, Date now) override {
        return {SubagentSnapshot::make("helper", SessionTracker::recordUID(record), "Helper", std::nullopt, SessionActivity::thinking,
                                       now, now, std::nullopt, std::nullopt, std::nullopt, std::nullopt, now, std::nullopt, 0,
                                       false, std::nullopt)};
    }
    void addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now) override {
        snapshots.push_back(SessionSnapshot::make({.id = "extra",
                                                   .agent = AgentKind::kimiCode,
                                                   .host = "local",
                                                   .title = "Extra",
                                                   .activity = SessionActivity::idle,
                                                   .activitySince = now,
                                                   .subagentCount = 0,
                                                   .slot = 0,
                                                   .openURL = std::nullopt,
                                                   .isBackground = false,
                                                   .receivesHooks = false,
                                                   .lastEventAt = now,
                                                   .subagents = std::vector<SubagentSnapshot>{}}));
    }

    std::optional<std::string> itemTitle(const std::string& id) const override {
        return id == "k1" ? std::optional<std::string>("Fix the build") : std::nullopt;
    }
    void setAnswersEnabled(bool enabled) override { answersEnabled = enabled; }
    void setHooksInstalled(bool installed) override { hooksInstalled = installed; }

    TrackerSourceContext context;
    int notedEvents = 0;
    std::optional<bool> answersEnabled;
    std::optional<bool> hooksInstalled;
    std::vector<std::string> ended;
    bool endedWithRecord = false;
};

// The adapter API's source, keeping the approve set it is given.
class ApproveSetSource : public TrackerSource {
public:
    void stop() override {}
    void setApproveAgents(const std::unordered_set<AgentKind>& agents) override { approveAgents = agents; }

    std::unordered_set<AgentKind> approveAgents;
};

class TrackerSourceSeam : public TrackerTest {
protected:
    void SetUp() override { run(AgentKind::kimiCode); }

    // A started tracker, replacing any earlier one, whose only agent is served by a recording
    // source; `traits`, when given, replace the agent's own.
    void run(const AgentKind& agent, std::optional<TrackerSourceTraits> traits = std::nullopt) {
        release();
        auto env = environment();
        env.sourceFactories[agent] = [this](const TrackerSourceContext& context) {
            source = std::make_shared<RecordingSource>(context);
            return source;
        };
        if (traits) env.sourceTraits[agent] = *traits;
        env.makeAdapterSource = [this] { return adapter; };
        make(std::move(env));
        auto config = configuration();
        config.enabledAgents = {agent};
        ASSERT_TRUE(tracker->start(config));
    }
    HookEvent kimiEvent(const std::string& name, const std::string& sessionID) {
        HookEvent e = event(name, sessionID);
        e.agent = AgentKind::kimiCode;
        return e;
    }

    std::shared_ptr<RecordingSource> source;
    std::shared_ptr<ApproveSetSource> adapter = std::make_shared<ApproveSetSource>();
};

TEST_F(TrackerSourceSeam, RecordsASourceCreatesArePublishedWithWhatItAdds) {
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        SessionTrackerTestAccess::applyHookEvent(t, kimiEvent("UserPromptSubmit", "k1"));
        SessionTrackerTestAccess::publish(t, clock.now());
    });
    auto sessions = tracker->sessions();
    ASSERT_EQ(sessions.size(), 2u);
    auto k1 = std::find_if(sessions.begin(), sessions.end(), [](const SessionSnapshot& s) { return s.id == "k1"; });
    ASSERT_NE(k1, sessions.end());
    EXPECT_EQ(k1->agent, AgentKind::kimiCode);
    ASSERT_TRUE(k1->openURL);
    EXPECT_EQ(k1->openURL->absoluteString, "https://example.test/k1");
    ASSERT_EQ(k1->subagents.size(), 1u);
    EXPECT_EQ(k1->subagents.front().id, "helper");
    EXPECT_EQ(k1->subagentCount, 0);  // counted from the record's own subagents only
    EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(), [](const SessionSnapshot& s) { return s.id == "extra"; }));

    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        SessionTrackerTestAccess::applyHookEvent(t, kimiEvent("SessionEnd", "k1"));
        EXPECT_TRUE(SessionTrackerTestAccess::records(t).empty());
        SessionTrackerTestAccess::publish(t, clock.now());
    });
    EXPECT_EQ(source->ended, std::vector<std::string>{"k1"});
    EXPECT_TRUE(source->endedWithRecord);
    sessions = tracker->sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions.front().id, "extra");
}

TEST_F(TrackerSourceSeam, TitlesComeFromTheRunningSourceOfTheirAgent) {
    EXPECT_EQ(tracker->kimiSessionTitle("k1"), std::optional<std::string>("Fix the build"));
    EXPECT_EQ(tracker->kimiSessionTitle("k2"), std::nullopt);
    EXPECT_EQ(tracker->zcodeTaskTitle("k1"), std::nullopt);  // not the Kimi Code source's to tell
    tracker->stop();
    EXPECT_EQ(tracker->kimiSessionTitle("k1"), std::nullopt);
}

TEST_F(TrackerSourceSeam, WorkOfAnEarlierRunIsDropped) {
    TrackerSourceContext earlier = source->context;
    auto config = configuration();
    config.enabledAgents = {AgentKind::kimiCode};
    ASSERT_TRUE(tracker->start(config));
    TrackerSourceContext current = source->context;
    ASSERT_NE(earlier.generation, current.generation);

    std::atomic<int> ranEarlier = 0;
    std::atomic<int> ranCurrent = 0;
    earlier.post([&] { ++ranEarlier; });
    current.post([&] { ++ranCurrent; });
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker&) {
        earlier.schedule(0, [&] { ++ranEarlier; });
        current.schedule(0, [&] { ++ranCurrent; });
    });
    EXPECT_TRUE(waitFor([&] { return ranCurrent == 2; }));
    // Both scheduled jobs were queued before this barrier's second round.
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(ranEarlier, 0);
}

TEST_F(TrackerSourceSeam, HiddenBackgroundSessionsAreReportedForSourcesThatAskForIt) {
    std::atomic<int> reports = 0;
    tracker->setHiddenBackgroundSessionsHandler([&] { ++reports; });
    auto config = configuration();
    config.enabledAgents = {AgentKind::kimiCode, AgentKind::claudeCode};
    ASSERT_TRUE(tracker->start(config));
    auto background = [&](SessionTracker& t, const SessionKey& key) {
        SessionRecord record(key, clock.now());
        record.isBackground = true;
        SessionTrackerTestAccess::records(t).insert_or_assign(key, std::move(record));
        SessionTrackerTestAccess::publish(t, clock.now());
    };
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        background(t, SessionKey{AgentKind::kimiCode, "local", "k1"});
    });
    EXPECT_EQ(reports, 0);
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        background(t, SessionKey{AgentKind::claudeCode, "local", "c1"});
        SessionTrackerTestAccess::publish(t, clock.now());
    });
    EXPECT_EQ(reports, 1);
    for (const auto& s : tracker->sessions()) EXPECT_EQ(s.id, "extra");  // both background sessions stay hidden
}

TEST_F(TrackerSourceSeam, HookEventsReachASourceAsItsAgentsTraitsAllow) {
    struct Case {
        std::string name;
        AgentKind agent;
        std::optional<TrackerSourceTraits> traits;  // the agent's own when absent
        std::string host;
        bool reachesSource;
    };
    const std::vector<Case> cases = {
        {"plain, other host", AgentKind::kimiCode, TrackerSourceTraits{}, "devbox", true},
        {"Kimi Code, other host", AgentKind::kimiCode, std::nullopt, "devbox", false},
        {"local hooks only, here", AgentKind::kimiCode, TrackerSourceTraits{.takesLocalHooksOnly = true}, "local", true},
        {"local hooks only, other host", AgentKind::kimiCode, TrackerSourceTraits{.takesLocalHooksOnly = true}, "devbox", false},
        {"hooks feed held requests only", AgentKind::kimiCode, TrackerSourceTraits{.hooksOnlyFeedHeldRequests = true}, "local",
         false},
        {"Codex here", AgentKind::codex, std::nullopt, "local", true},
        {"Codex, other host", AgentKind::codex, std::nullopt, "devbox", false},
        {"ZCode here", AgentKind::zcode, std::nullopt, "local", false},
    };
    for (const auto& c : cases) {
        run(c.agent, c.traits);
        HookEvent e = event("UserPromptSubmit", "s1");
        e.agent = c.agent;
        e.host = c.host;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
            SessionTrackerTestAccess::applyHookEvent(t, e);
            SessionTrackerTestAccess::publish(t, clock.now());
        });
        EXPECT_EQ(source->notedEvents, c.reachesSource ? 1 : 0) << c.name;
        EXPECT_EQ(tracker->hookHealth(c.agent).lastHookAt.has_value(), c.reachesSource) << c.name;
    }
}

TEST_F(TrackerSourceSeam, ASourceAnsweringThroughItsOwnChannelStaysOutOfTheApproveSet) {
    run(AgentKind::kimiCode, TrackerSourceTraits{.answersThroughOwnChannel = true});
    tracker->setApprovalAgents({AgentKind::claudeCode, AgentKind::kimiCode});
    EXPECT_EQ(adapter->approveAgents, std::unordered_set<AgentKind>{AgentKind::claudeCode});
    EXPECT_EQ(source->answersEnabled, std::optional(true));
    tracker->setApprovalAgents({AgentKind::claudeCode});
    EXPECT_EQ(source->answersEnabled, std::optional(false));

    // A plain source's agent is held for the keypad like any other.
    run(AgentKind::kimiCode);
    tracker->setApprovalAgents({AgentKind::claudeCode, AgentKind::kimiCode});
    EXPECT_EQ(adapter->approveAgents, (std::unordered_set<AgentKind>{AgentKind::claudeCode, AgentKind::kimiCode}));
    EXPECT_EQ(source->answersEnabled, std::optional(true));
}

TEST_F(TrackerSourceSeam, ASourceLearnsItsAgentsSettingsAtStartAndOnChange) {
    EXPECT_EQ(source->answersEnabled, std::optional(false));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(source->hooksInstalled, std::optional(false));

    tracker->setExpectedHookAgents({AgentKind::kimiCode});
    tracker->setApprovalAgents({AgentKind::kimiCode});
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(source->hooksInstalled, std::optional(true));
    EXPECT_EQ(source->answersEnabled, std::optional(true));

    // The next run's source is told the settings as they stand.
    auto earlier = source;
    auto config = configuration();
    config.enabledAgents = {AgentKind::kimiCode};
    ASSERT_TRUE(tracker->start(config));
    ASSERT_NE(source, earlier);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(source->hooksInstalled, std::optional(true));
    EXPECT_EQ(source->answersEnabled, std::optional(true));

    // Another agent's settings are not this source's.
    tracker->setExpectedHookAgents({AgentKind::codex});
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(source->hooksInstalled, std::optional(false));
}

}  // namespace
}  // namespace vazadar::testing
