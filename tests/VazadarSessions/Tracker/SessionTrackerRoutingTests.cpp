// Decisions and answers reaching holders other than the hook server: the native Codex
// holders, Kimi Code, Antigravity and the adapter API, each stood in for by a scripted holder
// (those sources plug in through the same seam), plus the phone's bounded wait. ZCode runs its
// real tracker source over an empty storage folder, fed outputs by hand.
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeTrackerSource.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

// How a scripted holder answers a delivery.
enum class Reply { atOnce, never, onRelease };

class ScriptedHolder : public TrackerSource {
public:
    explicit ScriptedHolder(std::vector<RequestHolder> holders) : holders_(std::move(holders)) {}

    void stop() override {}
    std::vector<RequestHolder> holds() const override { return holders_; }
    std::optional<PendingApprovalInfo> pendingApproval(const std::string& id) const override {
        std::function<void()> hook;
        std::swap(hook, onLookup);
        if (hook) hook();
        std::lock_guard lock(mutex);
        auto found = approvals.find(id);
        return found != approvals.end() ? std::optional(found->second) : std::nullopt;
    }
    std::optional<PendingQuestionInfo> pendingQuestion(const std::string& id) const override {
        std::lock_guard lock(mutex);
        auto found = questions.find(id);
        return found != questions.end() ? std::optional(found->second) : std::nullopt;
    }
    bool canDecide(const PendingApprovalInfo& info) override { return pendingApproval(info.requestID).has_value(); }
    void decide(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion) override {
        std::unique_lock lock(mutex);
        decisions.emplace_back(info.requestID, allow);
        if (reply == Reply::never) return;  // the completion is dropped unused
        if (reply == Reply::onRelease) {
            heldDecision = std::move(completion);
            return;
        }
        lock.unlock();
        completion(decisionOutcome);
    }
    void answer(const std::string& id, const std::string&, const Answers& given,
                std::function<void(QuestionAnswerOutcome)> completion) override {
        {
            std::lock_guard lock(mutex);
            answers.emplace_back(id, given);
        }
        completion(given.empty() ? QuestionAnswerOutcome::invalid : QuestionAnswerOutcome::sent);
    }
    ApprovalDecisionOutcome decideHeld(const std::string& id, bool allow) override {
        std::lock_guard lock(mutex);
        decisions.emplace_back(id, allow);
        return ApprovalDecisionOutcome::delivered;
    }
    void acknowledgeDone(const std::string& id) override {
        std::lock_guard lock(mutex);
        acknowledged.push_back(id);
    }
    void setAnswersEnabled(bool enabled) override {
        std::lock_guard lock(mutex);
        answersEnabled = enabled;
    }
    void setApproveAgents(const std::unordered_set<AgentKind>& agents) override {
        std::lock_guard lock(mutex);
        approveAgents = agents;
    }
    // Answers a decision held back by Reply::onRelease.
    void release(ApprovalDecisionOutcome outcome) {
        std::function<void(ApprovalDecisionOutcome)> completion;
        {
            std::lock_guard lock(mutex);
            completion = std::move(heldDecision);
        }
        if (completion) completion(outcome);
    }
    size_t decisionCount() {
        std::lock_guard lock(mutex);
        return decisions.size();
    }

    mutable std::mutex mutex;
    Reply reply = Reply::atOnce;
    ApprovalDecisionOutcome decisionOutcome = ApprovalDecisionOutcome::delivered;
    std::map<std::string, PendingApprovalInfo> approvals;
    std::map<std::string, PendingQuestionInfo> questions;
    std::vector<std::pair<std::string, bool>> decisions;
    std::vector<std::pair<std::string, Answers>> answers;
    std::vector<std::string> acknowledged;
    std::function<void(ApprovalDecisionOutcome)> heldDecision;
    // Runs once, at the next lookup (set before the lookup, from the test's thread).
    mutable std::function<void()> onLookup;
    std::optional<bool> answersEnabled;
    std::unordered_set<AgentKind> approveAgents;

private:
    std::vector<RequestHolder> holders_;
};

class TrackerRouting : public TrackerTest {
protected:
    void SetUp() override {
        auto env = environment();
        env.awayDecisionWait = 0.3;
        env.sourceFactories[AgentKind::codex] = [this](const TrackerSourceContext&) { return codex; };
        env.sourceFactories[AgentKind::kimiCode] = [this](const TrackerSourceContext&) { return kimi; };
        env.sourceFactories[AgentKind::antigravity] = [this](const TrackerSourceContext&) { return antigravity; };
        ZCodeSource::Options zcodeOptions;
        zcodeOptions.root = socketDir.path() / "zcode";
        zcodeOptions.useFSEvents = false;
        zcodeOptions.pollInterval = zcodeOptions.refreshInterval = 1e6;
        zcodeOptions.engineStatus = [] { return ZCodeEngineStatus::notRunning(); };
        zcodeOptions.now = clock.reader();
        env.sourceFactories[AgentKind::zcode] = [this, make = ZCodeTrackerSource::factory(zcodeOptions)](
                                                    const TrackerSourceContext& context) {
            zcode = std::dynamic_pointer_cast<ZCodeTrackerSource>(make(context));
            return zcode;
        };
        env.makeAdapterSource = [this] { return adapter; };
        make(std::move(env));
        tracker->setApprovalAgents(
            {AgentKind::claudeCode, AgentKind::codex, AgentKind::kimiCode, AgentKind::antigravity, AgentKind::zcode});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::codex, AgentKind::kimiCode, AgentKind::antigravity,
                                AgentKind::zcode};
        config.hookSocketPath = socketDir.string() + "/hooks.sock";
        ASSERT_TRUE(tracker->start(config));
    }

    PendingApprovalInfo appServerRequest(const std::string& id, std::string host = "local") {
        PendingApprovalInfo info;
        info.requestID = id;
        info.toolName = "Bash";
        info.requestedAt = clock.now();
        info.maxAgeSeconds = 120;
        info.appServerTarget = CodexAppServerApprovalTarget{std::move(host), "thread", "turn", "item", id};
        info.availableDecisions = {"accept", "decline"};
        return info;
    }
    PendingApprovalInfo desktopRequest(const std::string& id) {
        PendingApprovalInfo info;
        info.requestID = id;
        info.toolName = "Bash";
        info.requestedAt = clock.now();
        info.maxAgeSeconds = 120;
        info.desktopTarget = CodexDesktopApprovalTarget{"thread", "local", id};
        info.availableDecisions = {"accept", "decline"};
        return info;
    }
    ApprovalDecisionOutcome decide(const PendingApprovalInfo& info, bool allow = true) {
        std::promise<ApprovalDecisionOutcome> outcome;
        tracker->decideApproval(info, allow, [&](ApprovalDecisionOutcome o) { outcome.set_value(o); });
        return outcome.get_future().get();
    }
    QuestionAnswerOutcome answer(const std::string& id, const std::string& digest, TrackerSource::Answers answers) {
        std::promise<QuestionAnswerOutcome> outcome;
        tracker->answerQuestion(id, digest, answers, [&](QuestionAnswerOutcome o) { outcome.set_value(o); });
        return outcome.get_future().get();
    }

    std::shared_ptr<ScriptedHolder> codex =
        std::make_shared<ScriptedHolder>(std::vector{RequestHolder::codexAppServer, RequestHolder::codexDesktop});
    std::shared_ptr<ScriptedHolder> kimi = std::make_shared<ScriptedHolder>(std::vector{RequestHolder::kimi});
    std::shared_ptr<ScriptedHolder> antigravity = std::make_shared<ScriptedHolder>(std::vector{RequestHolder::antigravity});
    std::shared_ptr<ScriptedHolder> adapter = std::make_shared<ScriptedHolder>(std::vector{RequestHolder::adapter});
    std::shared_ptr<ZCodeTrackerSource> zcode;
    TempFolder socketDir;
};

TEST(RequestHolder, EachPrefixNamesOneHolder) {
    const std::vector<std::pair<std::string, RequestHolder>> cases = {
        {"codex-app-server:7", RequestHolder::codexAppServer}, {"codex-desktop:t", RequestHolder::codexDesktop},
        {"antigravity:q", RequestHolder::antigravity},         {"kimi:1", RequestHolder::kimi},
        {"adapter:a/b", RequestHolder::adapter},               {"claude-code/local/s#1", RequestHolder::hookServer},
        {"codex-app-server", RequestHolder::hookServer},       {"Kimi:1", RequestHolder::hookServer},
        {"", RequestHolder::hookServer},
    };
    for (const auto& [id, holder] : cases) EXPECT_EQ(requestHolder(id), holder) << id;
}

TEST_F(TrackerRouting, AppServerDecisionsNeedTheRequestAsItStandsNow) {
    auto info = appServerRequest("codex-app-server:1");
    codex->approvals[info.requestID] = info;
    EXPECT_TRUE(tracker->canDecideApproval(info));
    EXPECT_EQ(decide(info), ApprovalDecisionOutcome::delivered);

    // The holder changed its choices since the key was drawn.
    auto changed = info;
    changed.availableDecisions = {"accept"};
    codex->approvals[info.requestID] = changed;
    EXPECT_EQ(decide(info), ApprovalDecisionOutcome::unknownRequest);

    // Identity must match; a remote host's request goes to the same holder while the host is up.
    auto other = appServerRequest("codex-app-server:2");
    other.appServerTarget->identity = "codex-app-server:3";
    codex->approvals[other.requestID] = other;
    EXPECT_EQ(decide(other), ApprovalDecisionOutcome::unknownRequest);
    auto remote = appServerRequest("codex-app-server:4", "devbox");
    codex->approvals[remote.requestID] = remote;
    EXPECT_EQ(decide(remote), ApprovalDecisionOutcome::delivered);
    codex->approvals[remote.requestID] = remote;
    tracker->setRemoteHostConnected("devbox", false);
    EXPECT_FALSE(tracker->canDecideApproval(remote));
    EXPECT_EQ(codex->decisionCount(), 2u);

    // Requests without an app-server target are never decidable here.
    EXPECT_FALSE(tracker->canDecideApproval(desktopRequest("codex-desktop:1")));

    // Native approval off: refused before anything is asked.
    tracker->setApprovalAgents({AgentKind::claudeCode});
    EXPECT_FALSE(tracker->canDecideApproval(info));
    codex->approvals[info.requestID] = info;
    EXPECT_EQ(decide(info), ApprovalDecisionOutcome::disabled);
    EXPECT_EQ(codex->decisionCount(), 2u);
}

TEST_F(TrackerRouting, DesktopDecisionsExpireAfterTheirMaximumAge) {
    auto info = desktopRequest("codex-desktop:1");
    codex->approvals[info.requestID] = info;
    clock.advance(120);  // exactly the maximum age: still decided
    EXPECT_EQ(decide(info), ApprovalDecisionOutcome::delivered);
    clock.advance(0.001);
    EXPECT_EQ(decide(info), ApprovalDecisionOutcome::expired);

    auto refused = desktopRequest("codex-desktop:2");
    refused.availableDecisions = {"accept"};
    codex->approvals[refused.requestID] = refused;
    EXPECT_EQ(decide(refused, false), ApprovalDecisionOutcome::unknownRequest);  // deny not offered
    auto gone = desktopRequest("codex-desktop:3");
    EXPECT_EQ(decide(gone), ApprovalDecisionOutcome::unknownRequest);  // the holder no longer shows it
    EXPECT_EQ(codex->decisionCount(), 1u);
}

TEST_F(TrackerRouting, KimiAntigravityAndAdapterRoutes) {
    PendingApprovalInfo kimiRequest;
    kimiRequest.requestID = "kimi:1";
    EXPECT_EQ(decide(kimiRequest), ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(answer("kimi:q", "d", {{0}}), QuestionAnswerOutcome::sent);
    EXPECT_EQ(answer("antigravity:q", "d", {}), QuestionAnswerOutcome::invalid);
    // The synchronous keypad forms never reach these holders.
    EXPECT_EQ(tracker->decideHeldApproval("kimi:1", true), ApprovalDecisionOutcome::unknownRequest);
    EXPECT_EQ(tracker->answerHeldQuestion("antigravity:q", "d", {{0}}), QuestionAnswerOutcome::unknownRequest);
    // Antigravity approvals cannot be decided: the hook server holds no such request.
    PendingApprovalInfo antigravityRequest;
    antigravityRequest.requestID = "antigravity:a";
    EXPECT_EQ(decide(antigravityRequest), ApprovalDecisionOutcome::unknownRequest);

    EXPECT_EQ(tracker->decideHeldApproval("adapter:x", false), ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(adapter->decisions.back(), std::make_pair(std::string("adapter:x"), false));
    EXPECT_EQ(adapter->approveAgents, (std::unordered_set<AgentKind>{AgentKind::claudeCode, AgentKind::kimiCode,
                                                                   AgentKind::antigravity, AgentKind::zcode}));
    EXPECT_EQ(antigravity->answersEnabled, std::optional(true));

    // Out of the keypad's agents: refused before the completion form returns.
    tracker->setApprovalAgents({AgentKind::claudeCode});
    bool called = false;
    tracker->decideApproval(kimiRequest, true, [&](ApprovalDecisionOutcome o) {
        called = true;
        EXPECT_EQ(o, ApprovalDecisionOutcome::disabled);
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(answer("antigravity:q", "d", {{0}}), QuestionAnswerOutcome::disabled);
    EXPECT_EQ(antigravity->answersEnabled, std::optional(false));
    EXPECT_EQ(kimi->decisionCount(), 1u);
}

TEST_F(TrackerRouting, DesktopAnswersCheckAgeThenDigest) {
    PendingQuestionInfo question;
    question.requestID = "codex-desktop:q";
    question.digest = "d1";
    question.requestedAt = clock.now();
    question.maxAgeSeconds = 600;
    codex->questions["codex-desktop:q"] = question;
    EXPECT_EQ(answer("codex-desktop:q", "d0", {{0}}), QuestionAnswerOutcome::stale);
    EXPECT_EQ(answer("codex-desktop:q", "d1", {{0}}), QuestionAnswerOutcome::sent);
    EXPECT_EQ(answer("codex-desktop:other", "d1", {{0}}), QuestionAnswerOutcome::unknownRequest);
    clock.advance(600.5);
    EXPECT_EQ(answer("codex-desktop:q", "d0", {{0}}), QuestionAnswerOutcome::expired);
    // App-server questions are answered by the hook server, which has none.
    EXPECT_EQ(answer("codex-app-server:q", "d1", {{0}}), QuestionAnswerOutcome::unknownRequest);
    EXPECT_EQ(codex->answers.size(), 1u);
}

TEST_F(TrackerRouting, APhoneDecisionFindsRequestsNoSessionShowsYet) {
    auto info = appServerRequest("codex-app-server:1");
    codex->approvals[info.requestID] = info;
    EXPECT_EQ(tracker->decideAwayApproval(info.requestID, true), ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(codex->decisions.back(), std::make_pair(info.requestID, true));

    auto remote = appServerRequest("codex-app-server:2", "devbox");
    codex->approvals[remote.requestID] = remote;
    EXPECT_EQ(tracker->decideAwayApproval(remote.requestID, true), ApprovalDecisionOutcome::unknownRequest);
    EXPECT_EQ(tracker->decideAwayApproval("codex-desktop:none", true), ApprovalDecisionOutcome::unknownRequest);
    auto old = desktopRequest("codex-desktop:old");
    codex->approvals[old.requestID] = old;
    clock.advance(121);
    EXPECT_EQ(tracker->decideAwayApproval(old.requestID, false), ApprovalDecisionOutcome::expired);
    // From the state queue the phone's path refuses instead of waiting on itself.
    ApprovalDecisionOutcome onState = ApprovalDecisionOutcome::delivered;
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { onState = t.decideAwayApproval(info.requestID, true); });
    EXPECT_EQ(onState, ApprovalDecisionOutcome::unknownRequest);
    EXPECT_EQ(codex->decisionCount(), 1u);

    PendingQuestionInfo question;
    question.requestID = "codex-desktop:q";
    question.digest = "d1";
    question.requestedAt = clock.now();
    codex->questions["codex-desktop:q"] = question;
    EXPECT_EQ(tracker->answerAwayQuestion("codex-desktop:q", "d1", {{1}}), QuestionAnswerOutcome::sent);
    EXPECT_EQ(tracker->answerAwayQuestion("codex-app-server:q", "d1", {{1}}), QuestionAnswerOutcome::unknownRequest);
}

TEST_F(TrackerRouting, APhoneDecisionReportsWhatReallyHappened) {
    auto info = appServerRequest("codex-app-server:1");
    codex->approvals[info.requestID] = info;

    // The holder has the decision but confirms only after the wait: passed on, not unknown.
    codex->reply = Reply::onRelease;
    EXPECT_EQ(tracker->decideAwayApproval(info.requestID, true), ApprovalDecisionOutcome::sent);
    codex->release(ApprovalDecisionOutcome::delivered);  // late; lands in the abandoned box
    EXPECT_EQ(codex->decisionCount(), 1u);

    // A holder that drops the decision unanswered: unknownRequest at once, not after the wait.
    codex->reply = Reply::never;
    EXPECT_EQ(tracker->decideAwayApproval(info.requestID, true), ApprovalDecisionOutcome::unknownRequest);
    EXPECT_EQ(codex->decisionCount(), 2u);

    // The state queue is held up right after the lookup, past the wait: the phone hears
    // unknownRequest and the decision never reaches the holder.
    codex->reply = Reply::atOnce;
    std::promise<void> unblock;
    std::shared_future<void> unblocked = unblock.get_future().share();
    codex->onLookup = [&, unblocked] { SessionTrackerTestAccess::stateQueue(*tracker).async([unblocked] { unblocked.wait(); }); };
    EXPECT_EQ(tracker->decideAwayApproval(info.requestID, false), ApprovalDecisionOutcome::unknownRequest);
    unblock.set_value();
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(codex->decisionCount(), 2u);
}

TEST_F(TrackerRouting, ApprovalAndEnabledAgentsReleaseHeldRequests) {
    const std::string body = R"({"session_id":"s1","tool_name":"Bash","tool_input":{"command":"ls"}})";
    auto client = HookSocketClient::unixSocket(socketDir.string() + "/hooks.sock");
    client.write(postRequest(std::string("/h/") + kToken + "/PermissionRequest?wait=1", body));
    ASSERT_TRUE(recorder.waitFor([&](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->pendingApproval;
    }));
    // Claude Code leaves the keypad's agents: its held request falls back to the agent's prompt.
    tracker->setApprovalAgents({AgentKind::codex});
    auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{}");

    // Turning an agent off stops its source; turning it on starts a new one.
    tracker->setEnabledAgents({AgentKind::claudeCode, AgentKind::codex});
    PendingApprovalInfo kimiRequest;
    kimiRequest.requestID = "kimi:1";
    EXPECT_EQ(decide(kimiRequest), ApprovalDecisionOutcome::disabled);
    tracker->setApprovalAgents({AgentKind::kimiCode});
    EXPECT_EQ(decide(kimiRequest), ApprovalDecisionOutcome::disabled);  // not enabled
    tracker->setEnabledAgents({AgentKind::claudeCode, AgentKind::kimiCode});
    EXPECT_EQ(decide(kimiRequest), ApprovalDecisionOutcome::delivered);

    // Claude Code's readers follow it too.
    EXPECT_TRUE(ClaudeCodeSourceTestAccess::readersState(*tracker).watcher);
    tracker->setEnabledAgents({AgentKind::kimiCode});
    EXPECT_FALSE(ClaudeCodeSourceTestAccess::readersState(*tracker).watcher);
    tracker->setEnabledAgents({AgentKind::kimiCode, AgentKind::claudeCode});
    EXPECT_TRUE(ClaudeCodeSourceTestAccess::readersState(*tracker).watcher);
}

TEST_F(TrackerRouting, ZCodeHoldsAreLetGoOnceTheSessionStopsWaiting) {
    auto holdFor = [&](const std::string& session) {
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + "/zcode/PermissionRequest?wait=1",
                          R"({"session_id":")" + session + R"(","tool_name":"Bash","tool_input":{"command":"ls"}})"));
        return client;
    };
    auto held = [&](const std::string& uid) {
        bool found = false;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { found = SessionTrackerTestAccess::approvals(t).contains(uid); });
        return found;
    };
    // The source's own first output (no tasks) has been taken over before any output by hand.
    zcode->source()->queue()->sync([] {});
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    std::map<std::string, ZCodeTaskState> tasks;
    auto show = [&](const std::string& session, SessionActivity activity) {
        ZCodeTaskState task{.id = session, .firstSeenAt = clock.now(), .indexTitle = "ZCode task"};
        task.facts = ZCodeSessionFacts{.turnID = "turn", .turnStartedAt = clock.now()};
        if (activity == SessionActivity::waitingPermission)
            task.facts->tools = {ZCodeRunningTool{.callID = "c", .name = "Bash", .approval = "requested", .label = "Bash ls"}};
        tasks[session] = task;
        ZCodeSource::Output output{.engine = {true, clock.now().addingTimeInterval(-60)}};
        for (const auto& [_, t] : tasks) output.tasks.push_back(t);
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker&) { zcode->accept(output); });
        EXPECT_TRUE(recorder.waitFor([&](const auto& list) {
            const auto* shown = findSession(list, session);
            return shown && shown->agent == AgentKind::zcode && shown->activity == activity;
        }));
    };
    auto seenWaiting = holdFor("z1");
    auto neverWaiting = holdFor("z2");
    ASSERT_TRUE(waitFor([&] { return held("zcode/local/z1") && held("zcode/local/z2"); }));

    show("z1", SessionActivity::waitingPermission);
    EXPECT_TRUE(held("zcode/local/z1"));
    show("z1", SessionActivity::thinking);
    auto reply = seenWaiting.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{}");
    EXPECT_FALSE(held("zcode/local/z1"));

    show("z2", SessionActivity::thinking);
    EXPECT_TRUE(held("zcode/local/z2"));
}

TEST_F(TrackerRouting, ReadMarksReachTheSourcesOfThisComputerOnly) {
    tracker->markRead("codex/devbox/t1");
    tracker->markRead("codex/local/t2");
    tracker->markRead("kimi-code/local/k/with/slash");
    tracker->markRead("codex/t3");  // one "/" only: nothing
    tracker->dispatchSourceRequest("t4");
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    EXPECT_EQ(codex->acknowledged, (std::vector<std::string>{"t2", "t4"}));
    EXPECT_EQ(kimi->acknowledged, (std::vector<std::string>{"k/with/slash", "t4"}));
    EXPECT_EQ(antigravity->acknowledged, (std::vector<std::string>{"t4"}));
}

TEST_F(TrackerRouting, CallersFindEachCapabilityAtRunTime) {
    std::shared_ptr<SessionTracking> feed = tracker;
    EXPECT_NE(dynamic_cast<SessionTopicTracking*>(feed.get()), nullptr);
    EXPECT_NE(dynamic_cast<SessionPinning*>(feed.get()), nullptr);
    EXPECT_NE(dynamic_cast<AwayApprovalHosting*>(feed.get()), nullptr);
    EXPECT_NE(dynamic_cast<TestControlHosting*>(feed.get()), nullptr);
    auto* extras = dynamic_cast<SessionTrackerExtras*>(feed.get());
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->hookHealth(AgentKind::zcode), AgentHookHealth{});
    EXPECT_EQ(extras->questionRelease("nothing"), std::nullopt);
    // Owned by the observer: the tracker may still publish while it stops after the test.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto removedCalls = std::make_shared<std::atomic<int>>(0);
    ObserverID removed = feed->addObserver([removedCalls](const std::vector<SessionSnapshot>&) { ++*removedCalls; });
    feed->addObserver([calls](const std::vector<SessionSnapshot>&) { ++*calls; });
    feed->removeObserver(removed);
    feed->receiveHookEvent(event("SessionStart", "s9"));
    EXPECT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s9") != nullptr; }));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
    // Every observer still present sees the list; the removed one sees nothing.
    EXPECT_GT(calls->load(), 0);
    EXPECT_EQ(removedCalls->load(), 0);
}

}  // namespace
}  // namespace vazadar::testing
