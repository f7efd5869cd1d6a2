#include <atomic>
#include <future>

#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

// Delayed state work captured for the test to run (or not).
struct CapturedWork {
    std::mutex mutex;
    std::vector<std::pair<double, std::function<void()>>> jobs;
    size_t base = 0;  // jobs before it are forgotten
    void add(double delay, std::function<void()> work) {
        std::lock_guard lock(mutex);
        jobs.emplace_back(delay, std::move(work));
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return jobs.size() - base;
    }
    std::pair<double, std::function<void()>> take(size_t i) {
        std::lock_guard lock(mutex);
        return jobs.at(base + i);
    }
    void forget() {
        std::lock_guard lock(mutex);
        base = jobs.size();
    }
};

class TrackerLifecycle : public TrackerTest {
protected:
    void TearDown() override { release(); }
    CapturedWork captured;
};

TEST_F(TrackerLifecycle, StopBeforeStartAdvancesTheGenerationOnly) {
    make(environment());
    tracker->stop();
    EXPECT_EQ(SessionTrackerTestAccess::generation(*tracker), 1);
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_TRUE(tracker->sessions().empty());
}

TEST_F(TrackerLifecycle, EmptyTokenFailsYetTheTickRuns) {
    make(environment());
    auto started = tracker->start(configuration(""));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().description(), "The hook token is empty.");
    EXPECT_EQ(tracker->hookServerState(), HookServerState::failed("The hook token is empty."));
    tracker->receiveHookEvent(event("SessionStart", "s1"));
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s1"); }));
}

TEST_F(TrackerLifecycle, StopHandsOutOneEmptyListAndRestartsDropLateWork) {
    auto env = environment();
    env.scheduleStateWork = [&](double delay, std::function<void()> work) { captured.add(delay, std::move(work)); };
    make(env);
    ASSERT_TRUE(tracker->start(configuration()));
    EXPECT_TRUE(tracker->hookEndpoint() && tracker->hookEndpoint()->asTCP());
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyHookEvent(t, event("SessionStart", "s1")); });
    ASSERT_TRUE(waitFor([&] { return captured.size() >= 1; }));
    captured.take(0).second();
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s1"); }));

    // A coalesced publish requested in this run comes due after a restart: it does nothing.
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyHookEvent(t, event("UserPromptSubmit", "s1")); });
    ASSERT_TRUE(waitFor([&] { return captured.size() >= 2; }));
    int64_t before = SessionTrackerTestAccess::generation(*tracker);
    size_t listsBefore = recorder.count();
    tracker->stop();
    EXPECT_TRUE(tracker->sessions().empty());
    ASSERT_TRUE(waitFor([&] { return recorder.count() == listsBefore + 1; }));
    EXPECT_TRUE(recorder.all().back().empty());
    EXPECT_EQ(SessionTrackerTestAccess::generation(*tracker), before + 1);
    captured.take(1).second();
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_TRUE(SessionTrackerTestAccess::records(t).empty()); });
    EXPECT_EQ(tracker->workCounts().publications, 0);
    // Stopping again hands out nothing more.
    tracker->stop();
    EXPECT_EQ(SessionTrackerTestAccess::generation(*tracker), before + 2);
    EXPECT_EQ(recorder.count(), listsBefore + 1);
    release();
}

class TrackerPublishing : public TrackerTest {
protected:
    void SetUp() override {
        auto env = environment();
        env.scheduleStateWork = [this](double delay, std::function<void()> work) { captured.add(delay, std::move(work)); };
        env.uptime = [this] { return uptime.load(); };
        env.tickInterval = 3600;    // keep the tick out of the counts
        env.rescanInterval = 3600;  // and the registry's rescans
        make(env);
        ASSERT_TRUE(tracker->start(configuration()));
        // The registry watcher's first scan asks for a publish at start: run it and start
        // counting afterwards, as if that publish lay far back.
        ASSERT_TRUE(waitFor([&] { return captured.size() == 1; }));
        captured.take(0).second();
        base = tracker->workCounts();
        captured.forget();
        uptime = 100;
    }
    CapturedWork captured;
    std::atomic<double> uptime{0.0};
    SessionTracker::WorkCounts base;
};

TEST_F(TrackerPublishing, BurstCoalescesIntoOnePublishSpacedByTheInterval) {
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        for (int i = 0; i < 100; ++i) SessionTrackerTestAccess::schedulePublish(t);
    });
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured.take(0).first, 0.0);  // first publish of a run goes out at once
    captured.take(0).second();
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(tracker->workCounts().snapshotBuilds, base.snapshotBuilds + 1);

    uptime = 100.01;
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { SessionTrackerTestAccess::schedulePublish(t); });
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_NEAR(captured.take(1).first, 1.0 / 30.0 - 0.01, 1e-9);
    uptime = 200;
    captured.take(1).second();
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { SessionTrackerTestAccess::schedulePublish(t); });
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_NEAR(captured.take(2).first, 1.0 / 30.0, 1e-9);
    uptime = 300;
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { SessionTrackerTestAccess::schedulePublish(t); });
    EXPECT_EQ(captured.size(), 3u);  // still pending
}

// A second of 1,000 hook events with the tick every quarter second, all on the injected
// clocks: no two publications come closer than the interval, the first one after the quiet
// start goes out at once, and the last list shows the last change.
TEST_F(TrackerPublishing, TicksAndBurstsKeepThePublishSpacing) {
    std::mutex mutex;
    std::vector<double> publishedAt;
    ObserverID observer = tracker->addObserver([&](const std::vector<SessionSnapshot>&) {
        std::lock_guard lock(mutex);
        publishedAt.push_back(uptime.load());
    });
    std::vector<std::pair<double, std::function<void()>>> due;  // delayed state work by due time
    size_t taken = 0;
    auto collect = [&] {
        for (; taken < captured.size(); ++taken) {
            auto [delay, work] = captured.take(taken);
            due.emplace_back(uptime.load() + delay, std::move(work));
        }
    };
    auto runDue = [&] {
        for (bool ran = true; ran;) {
            ran = false;
            collect();
            for (auto it = due.begin(); it != due.end(); ++it) {
                if (it->first > uptime.load() + 1e-12) continue;
                auto work = std::move(it->second);
                due.erase(it);
                work();
                SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});  // the work's hop
                ran = true;
                break;
            }
        }
    };

    const double start = uptime.load();
    for (int step = 0; step < 1000; ++step) {
        uptime = start + step * 0.001;
        clock.advance(0.001);
        std::string payload = R"({"tool_name":"Tool)" + std::to_string(step) + R"(","tool_use_id":"t)" + std::to_string(step) + R"("})";
        HookEvent e = event("PreToolUse", "s1", payload);
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
            SessionTrackerTestAccess::applyHookEvent(t, e);
            if (step % 250 == 249) SessionTrackerTestAccess::performTick(t, SessionTrackerTestAccess::generation(t));
        });
        runDue();
    }
    uptime = start + 2;
    runDue();
    tracker->removeObserver(observer);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});

    std::lock_guard lock(mutex);
    ASSERT_FALSE(publishedAt.empty());
    EXPECT_EQ(publishedAt.front(), start);
    for (size_t i = 1; i < publishedAt.size(); ++i)
        EXPECT_GE(publishedAt[i] - publishedAt[i - 1], 1.0 / 30.0 - 1e-9) << "publications " << i - 1 << " and " << i;
    EXPECT_LE(publishedAt.size(), 31u);
    auto lastList = recorder.last();
    const auto* last = findSession(lastList, "s1");
    ASSERT_TRUE(last);
    EXPECT_NE(last->toolLabel.value_or("").find("Tool999"), std::string::npos) << last->toolLabel.value_or("");
}

TEST_F(TrackerPublishing, UnchangedListsCallNothing) {
    tracker->receiveHookEvent(event("SessionStart", "s1"));
    ASSERT_TRUE(waitFor([&] { return captured.size() == 1; }));
    captured.take(0).second();
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s1"); }));
    size_t lists = recorder.count();
    Date now = clock.now();
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        SessionTrackerTestAccess::publish(t, now);
        SessionTrackerTestAccess::publish(t, now);
    });
    EXPECT_EQ(recorder.count(), lists);
    auto counts = tracker->workCounts();
    EXPECT_EQ(counts.snapshotBuilds, base.snapshotBuilds + 3);
    EXPECT_EQ(counts.publications, base.publications + 1);
}

TEST_F(TrackerPublishing, TrailingTranscriptReadAppliesTheNewestText) {
    writeFile(transcriptPath("s1"), assistantLine("a0", "Earlier reply"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        SessionTrackerTestAccess::applyHookEvent(t, event("UserPromptSubmit", "s1"));
        clock.advance(1.0);
        SessionTrackerTestAccess::applyHookEvent(t, event("PreToolUse", "s1", R"({"tool_name":"Read","tool_use_id":"t1"})"));
    });
    // The turn base hides the reply that stood before the prompt.
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        EXPECT_FALSE(SessionTrackerTestAccess::records(t).begin()->second.message.has_value());
    });
    size_t before = captured.size();
    appendFile(transcriptPath("s1"), assistantLine("a1", "First") + assistantLine("a2", "Newest"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        for (int i = 0; i < 3; ++i) {
            clock.advance(0.1);
            SessionTrackerTestAccess::applyHookEvent(t, event("PostToolUse", "s1", R"({"tool_name":"Read","tool_use_id":"t1"})"));
        }
    });
    // One trailing read for the rest of the half second after the read at the PreToolUse.
    std::vector<double> delays;
    for (size_t i = before; i < captured.size(); ++i)
        if (captured.take(i).first > 0.1) delays.push_back(captured.take(i).first);
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_NEAR(delays[0], 0.4, 1e-6);
    for (size_t i = before; i < captured.size(); ++i)
        if (captured.take(i).first > 0.1) captured.take(i).second();
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        const auto& r = SessionTrackerTestAccess::records(t).begin()->second;
        EXPECT_EQ(r.message, std::optional<std::string>("Newest"));
        EXPECT_EQ(r.messageID, std::optional<std::string>("tx:a2"));
    });
    EXPECT_EQ(tracker->workCounts().trailingReads, 1);
}

class TrackerHooks : public TrackerTest {
protected:
    void SetUp() override {
        make(environment());
        ASSERT_TRUE(tracker->start(configuration()));
    }
    void apply(const HookEvent& e) {
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyHookEvent(t, e); });
    }
    size_t recordCount() {
        size_t n = 0;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { n = SessionTrackerTestAccess::records(t).size(); });
        return n;
    }
};

TEST_F(TrackerHooks, TombstonesBlockAllButAStartOrAPrompt) {
    apply(event("SessionStart", "s1"));
    ASSERT_EQ(recordCount(), 1u);
    clock.advance(1);
    apply(event("SessionEnd", "s1"));
    EXPECT_EQ(recordCount(), 0u);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_EQ(ClaudeCodeSourceTestAccess::tombstones(t).size(), 1u); });
    clock.advance(1);
    apply(event("PreToolUse", "s1", R"({"tool_name":"Bash"})"));
    apply(event("Notification", "s1"));
    EXPECT_EQ(recordCount(), 0u);
    apply(event("UserPromptSubmit", "s1"));
    EXPECT_EQ(recordCount(), 1u);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_TRUE(ClaudeCodeSourceTestAccess::tombstones(t).empty()); });

    // Disabled agents and the self-test ping are never applied.
    HookEvent codex = event("SessionStart", "c1");
    codex.agent = AgentKind::codex;
    apply(codex);
    apply(event("VazadarPing", "p1"));
    EXPECT_EQ(recordCount(), 1u);
}

TEST_F(TrackerHooks, TombstonesExpireAtTheTickAfterTenMinutes) {
    apply(event("SessionStart", "s1"));
    apply(event("SessionEnd", "s1"));
    clock.advance(599);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        SessionTrackerTestAccess::performTick(t, SessionTrackerTestAccess::generation(t));
        EXPECT_EQ(ClaudeCodeSourceTestAccess::tombstones(t).size(), 1u);
    });
    clock.advance(1);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        SessionTrackerTestAccess::performTick(t, SessionTrackerTestAccess::generation(t));
        EXPECT_TRUE(ClaudeCodeSourceTestAccess::tombstones(t).empty());
    });
}

TEST_F(TrackerHooks, ReadOnlyQuestionsKeepTheirFirstSighting) {
    const std::string questions =
        R"({"tool_name":"AskUserQuestion","request_text":"Pick","tool_questions":[{"question":"Colour?","options":[{"label":"Red"},{"label":"Blue"}]}]})";
    apply(event("PreToolUse", "s1", questions));
    Date first = clock.now();
    clock.advance(1);
    apply(event("PreToolUse", "s1", questions));
    apply(event("Notification", "s1"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        ASSERT_EQ(SessionTrackerTestAccess::readOnlyQuestions(t).size(), 1u);
        const auto& q = SessionTrackerTestAccess::readOnlyQuestions(t).begin()->second;
        EXPECT_EQ(q.requestedAt, first);
        EXPECT_EQ(q.requestText, std::optional<std::string>("Pick"));
        EXPECT_EQ(q.maxAgeSeconds, 600);
        EXPECT_FALSE(q.requestID);
    });
    // A subagent's event leaves it; the main agent's Stop removes it.
    HookEvent sub = event("Stop", "s1");
    sub.agentID = "a1";
    apply(sub);
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { EXPECT_EQ(SessionTrackerTestAccess::readOnlyQuestions(t).size(), 1u); });
    apply(event("Stop", "s1"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { EXPECT_TRUE(SessionTrackerTestAccess::readOnlyQuestions(t).empty()); });
}

TEST_F(TrackerHooks, RelayedPermissionRequestsKeepTheSourceRequestText) {
    tracker->receiveHookEvent(
        event("PermissionRequest", "s1", R"({"tool_name":"Bash","tool_input":{"command":"ls"},"request_text":"Run ls?"})"));
    ASSERT_TRUE(waitFor([&] { return recordCount() == 1; }));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        const auto& r = SessionTrackerTestAccess::records(t).begin()->second;
        ASSERT_TRUE(r.permission);
        EXPECT_EQ(r.permission->requestText, std::optional<std::string>("Run ls?"));
        EXPECT_FALSE(r.permission->shortenedBySource);
    });
}

// Held requests of the real hook server, superseded by later events of their session.
class TrackerHeldRequests : public TrackerTest {
protected:
    void SetUp() override {
        make(environment());
        tracker->setApprovalAgents({AgentKind::claudeCode});
        auto config = configuration();
        config.hookSocketPath = socketDir.string() + "/hooks.sock";
        ASSERT_TRUE(tracker->start(config));
    }
    HookSocketClient send(const std::string& path, const std::string& body) {
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + path, body));
        return client;
    }
    void hook(const std::string& name, const std::string& extra = "") {
        clock.advance(1);
        auto client = send("/" + name, R"({"session_id":"s1","hook_event_name":")" + name + "\"" + extra + "}");
        ASSERT_TRUE(client.readToEnd());
    }
    template <class Pred>
    bool stateEventually(Pred pred) {
        return waitFor([&] {
            bool ok = false;
            SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { ok = pred(t); });
            return ok;
        });
    }
    void TearDown() override {
        if (!gateOpened.exchange(true)) gate.set_value();
        release();
    }
    TempFolder socketDir;
    std::promise<void> gate;
    std::atomic<bool> gateOpened{false};
};

TEST_F(TrackerHeldRequests, OnlyALaterEventOfTheSameAgentReleasesAPermissionRequest) {
    clock.advance(1);
    auto held = send("/PermissionRequest?wait=1", R"({"session_id":"s1","tool_name":"Bash","tool_input":{"command":"rm -r build"}})");
    ASSERT_TRUE(stateEventually([](SessionTracker& t) { return SessionTrackerTestAccess::approvals(t).size() == 1; }));
    hook("Notification");
    hook("PostToolUse", R"(,"agent_id":"sub1","tool_name":"Read")");
    EXPECT_TRUE(stateEventually([](SessionTracker& t) { return SessionTrackerTestAccess::records(t).size() == 1; }));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_EQ(SessionTrackerTestAccess::approvals(t).size(), 1u); });
    hook("PostToolUse", R"(,"tool_name":"Bash")");
    ASSERT_TRUE(stateEventually([](SessionTracker& t) { return SessionTrackerTestAccess::approvals(t).empty(); }));
    auto reply = held.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{}");
}

TEST_F(TrackerHeldRequests, QuestionsAnsweredOnScreenAreRecordedSo) {
    clock.advance(1);
    auto held = send("/PermissionRequest?wait=1&kind=question",
                     R"({"session_id":"s1","tool_name":"AskUserQuestion","tool_input":{"questions":[{"question":"Go?","options":[{"label":"Yes"},{"label":"No"}]}]}})");
    std::string requestID;
    ASSERT_TRUE(stateEventually([&](SessionTracker& t) {
        if (SessionTrackerTestAccess::questionHolds(t).empty()) return false;
        requestID = SessionTrackerTestAccess::questionHolds(t).begin()->second.requestID;
        return true;
    }));
    hook("PermissionRequest", R"(,"tool_name":"AskUserQuestion")");
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_EQ(SessionTrackerTestAccess::questionHolds(t).size(), 1u); });
    hook("PostToolUse", R"(,"tool_name":"AskUserQuestion")");
    ASSERT_TRUE(stateEventually([](SessionTracker& t) { return SessionTrackerTestAccess::questionHolds(t).empty(); }));
    EXPECT_EQ(tracker->questionRelease(requestID), std::optional<QuestionRelease>(QuestionRelease::answeredOnScreen));
    EXPECT_TRUE(held.readToEnd());
    // The server's own release of the same request does not overwrite the first reason.
    EXPECT_TRUE(waitFor([&] { return tracker->questionRelease(requestID) == QuestionRelease::answeredOnScreen; }));
}

TEST_F(TrackerHeldRequests, BacklogIsBoundedAndDrains) {
    release();
    std::shared_future<void> open = gate.get_future().share();
    auto env = environment();
    // Owned state only: the parse queue may still run this while the fixture goes.
    auto firstParse = std::make_shared<std::atomic<bool>>(true);
    env.beforeParse = [open, firstParse] {
        if (firstParse->exchange(false)) open.wait();
    };
    make(env);
    auto config = configuration();
    config.hookSocketPath = socketDir.string() + "/hooks.sock";
    ASSERT_TRUE(tracker->start(config));
    const std::string body = R"({"session_id":"s1","hook_event_name":"Notification"})";
    for (int i = 0; i < 2001; ++i) {
        auto client = send("/Notification", body);
        ASSERT_TRUE(client.readToEnd());
    }
    auto d = tracker->diagnostics();
    EXPECT_EQ(d.hookRequests, 2001);
    EXPECT_EQ(d.droppedEvents, 1);
    gateOpened = true;
    gate.set_value();
    ASSERT_TRUE(stateEventually([](SessionTracker& t) { return SessionTrackerTestAccess::records(t).size() == 1; }));
    // A body that is JSON but no hook event is counted as undecodable.
    ASSERT_TRUE(send("/Notification", "[]").readToEnd());
    EXPECT_TRUE(waitFor([&] { return tracker->diagnostics().undecodableEvents == 1; }));
    release();
}

TEST_F(TrackerHeldRequests, BacklogBytesAreBounded) {
    release();
    std::shared_future<void> open = gate.get_future().share();
    auto env = environment();
    // Owned state only: the parse queue may still run this while the fixture goes.
    auto firstParse = std::make_shared<std::atomic<bool>>(true);
    env.beforeParse = [open, firstParse] {
        if (firstParse->exchange(false)) open.wait();
    };
    make(env);
    auto config = configuration();
    config.hookSocketPath = socketDir.string() + "/hooks.sock";
    ASSERT_TRUE(tracker->start(config));
    // Large bodies fill the byte budget long before the count limit.
    const std::string body = R"({"session_id":"s1","hook_event_name":"Notification","message":")" + std::string(1500000, 'x') + R"("})";
    const int64_t fit = SessionTracker::backlogByteLimit / static_cast<int64_t>(body.size());
    for (int64_t i = 0; i < fit + 1; ++i) {
        auto client = send("/Notification", body);
        ASSERT_TRUE(client.readToEnd());
    }
    auto d = tracker->diagnostics();
    EXPECT_EQ(d.hookRequests, fit + 1);
    EXPECT_EQ(d.droppedEvents, 1);
    gateOpened = true;
    gate.set_value();
    ASSERT_TRUE(stateEventually([](SessionTracker& t) { return SessionTrackerTestAccess::records(t).size() == 1; }));
    // Once drained, the budget is free again.
    ASSERT_TRUE(send("/Notification", body).readToEnd());
    EXPECT_TRUE(waitFor([&] { return tracker->diagnostics().hookRequests == fit + 2; }));
    EXPECT_EQ(tracker->diagnostics().droppedEvents, 1);
    release();
}

}  // namespace
}  // namespace vazadar::testing
