// Waiting counts, sessions awaiting the keypad and the Away turn feed of the real controller.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// Answers each sync with the next scripted delta and keeps what it was given.
class ScriptedTurnTracker final : public AwayIdleTurnTracking {
public:
    SyncDelta sync(const std::vector<AwayTurnSnapshot>& snapshots, const std::string& computerID, Date) override {
        synced.push_back(snapshots);
        computerIDs.push_back(computerID);
        if (script.empty()) return {};
        auto next = std::move(script.front());
        script.erase(script.begin());
        return next;
    }
    std::vector<SyncDelta> script;
    std::vector<std::vector<AwayTurnSnapshot>> synced;
    std::vector<std::string> computerIDs;
};

// Records the engine calls in order.
class RecordingAwayEngine final : public AwayEngineControlling {
public:
    std::string computerID() const override { return "computer"; }
    void refreshPresence(ServiceCompletion) override {}
    void hold(const AwayHeldRequest&, ServiceCompletion) override {}
    void release(const std::string&, const std::string&, AwayReleaseReason, ServiceCompletion) override {}
    void releaseAll(AwayReleaseReason, ServiceCompletion) override {}
    void sessionRemoved(const std::string& uid) override { calls.push_back("removed " + uid); }
    void sessionBecameBusy(const std::string& uid) override { calls.push_back("busy " + uid); }
    void turnEnded(const AwayTurnSnapshot& snapshot, const AwayIdleTurnBinding& binding) override {
        calls.push_back("ended " + snapshot.sessionUID + " " + binding.turn);
    }
    void receiveAnswer(const JSONValue&, const AuthorizedPhone&, const std::string&, const std::string&,
                       ServiceResultCompletion<std::string>) override {}
    std::vector<std::string> calls;
};

PendingApprovalInfo approval(std::string id) {
    PendingApprovalInfo info;
    info.requestID = std::move(id);
    info.toolName = "Bash";
    return info;
}

PendingQuestionInfo question() {
    PendingQuestionInfo info;
    info.requestID = "q1";
    return info;
}

ControllerRigOptions withTracker(std::shared_ptr<ScriptedTurnTracker> tracker) {
    ControllerRigOptions options;
    options.configure = [tracker](AppController::TestConfiguration& test) { test.awayIdleTurnTracker = tracker; };
    return options;
}

AwayIdleTurnTracking::EndedTurn ended(const SessionSnapshot& session, std::string turn) {
    AwayIdleTurnTracking::EndedTurn e;
    e.snapshot.sessionUID = session.uid();
    e.binding.sessionUID = session.uid();
    e.binding.turn = std::move(turn);
    return e;
}

}  // namespace

TEST(AppControllerSessionSummaries, PendingRequestsAwaitTheKeypadEvenWhenTheActivityDoesNotSayWaiting) {
    ControllerRig rig;
    auto& controller = rig.make();
    EXPECT_EQ(controller.waitingSessionCount(), 0);
    EXPECT_TRUE(controller.sessionsAwaitingKeypad().empty());
    EXPECT_FALSE(controller.anySessionAwaitingKeypad());

    auto thinkingWithApproval = session("a", 0, SessionActivity::thinking);
    thinkingWithApproval.pendingApproval = approval("r1");
    auto idleWithQuestion = session("b", 1, SessionActivity::idle);
    idleWithQuestion.pendingQuestion = question();
    const std::vector<SessionSnapshot> sessions{
        session("c", 2, SessionActivity::waitingQuestion), thinkingWithApproval, session("d", 3, SessionActivity::done),
        session("e", 4, SessionActivity::waitingPermission), idleWithQuestion};
    controller.handleSessions(sessions);
    EXPECT_EQ(controller.waitingSessionCount(), 2);
    std::vector<std::string> awaiting;
    for (const auto& s : controller.sessionsAwaitingKeypad()) awaiting.push_back(s.id);
    EXPECT_EQ(awaiting, (std::vector<std::string>{"c", "a", "e", "b"}));
    EXPECT_TRUE(controller.anySessionAwaitingKeypad());
    EXPECT_TRUE(controller.updateIdleFacts().pendingInteraction);
    EXPECT_NE(controller.controlStatusJSON().find(R"("waiting":2)"), std::string::npos);
}

TEST(AppControllerSessionSummaries, WhileADemoPlaysTheRealSessionsAreAsked) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.handleSessions({session("shown", 0)});
    AppControllerTestAccess::setDemoScene(controller, "scene");
    auto real = session("real", 0, SessionActivity::thinking);
    real.pendingApproval = approval("r1");
    controller.handleSessions({real});
    ASSERT_EQ(controller.sessions().front().id, "shown");
    ASSERT_EQ(controller.sessionsAwaitingKeypad().size(), 1u);
    EXPECT_EQ(controller.sessionsAwaitingKeypad().front().id, "real");
    EXPECT_TRUE(controller.anySessionAwaitingKeypad());
    EXPECT_TRUE(controller.updateIdleFacts().pendingInteraction);
}

TEST(AppControllerAwayTurns, WithoutAnAwayIdentifierTheFeedDoesNothing) {
    auto tracker = std::make_shared<ScriptedTurnTracker>();
    ControllerRig rig(withTracker(tracker));
    auto& controller = rig.make();
    controller.handleSessions({session("a", 0)});
    const auto before = controller.frameLoop()->lastInputAt();
    controller.syncAwayTurns({session("a", 0)});
    EXPECT_TRUE(tracker->synced.empty());
    EXPECT_EQ(controller.frameLoop()->lastInputAt(), before);
}

TEST(AppControllerAwayTurns, EachSessionBecomesATurnSnapshotAndStampsInput) {
    auto tracker = std::make_shared<ScriptedTurnTracker>();
    ControllerRig rig(withTracker(tracker));
    auto& controller = rig.make();
    AppControllerTestAccess::setAwayComputerID(controller, "computer-1");
    const auto before = controller.frameLoop()->lastInputAt();

    struct Case {
        SessionActivity activity;
        bool idleEligible;
        bool busyOrWaiting;
    };
    const Case cases[] = {
        {SessionActivity::empty, false, false},       {SessionActivity::starting, false, false},
        {SessionActivity::idle, true, false},         {SessionActivity::thinking, false, true},
        {SessionActivity::tool, false, true},         {SessionActivity::streaming, false, true},
        {SessionActivity::waitingPermission, false, true}, {SessionActivity::waitingQuestion, false, true},
        {SessionActivity::done, true, false},         {SessionActivity::error, true, false},
        {SessionActivity::compacting, false, true},   {SessionActivity::offline, false, false},
    };
    std::vector<SessionSnapshot> sessions;
    for (const auto& c : cases) {
        auto s = session("s" + std::to_string(sessions.size()), static_cast<int64_t>(sessions.size()), c.activity,
                         "devbox", AgentKind::codex);
        s.messageID = "m" + std::to_string(sessions.size());
        s.lastEventAt = Date(1000 + static_cast<double>(sessions.size()));
        sessions.push_back(s);
    }
    // Called as the session handling calls it, so only the feed stamps the input time.
    controller.syncAwayTurns(sessions);
    ASSERT_EQ(tracker->synced.size(), 1u);
    EXPECT_EQ(tracker->computerIDs.front(), "computer-1");
    const auto& turns = tracker->synced.front();
    ASSERT_EQ(turns.size(), std::size(cases));
    for (size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE(toString(cases[i].activity));
        EXPECT_EQ(turns[i].sessionUID, sessions[i].uid());
        EXPECT_EQ(turns[i].agentID, "codex");
        EXPECT_EQ(turns[i].host, "devbox");
        EXPECT_EQ(turns[i].title, sessions[i].title);
        EXPECT_EQ(turns[i].activityRaw, toString(cases[i].activity));
        EXPECT_EQ(turns[i].isIdleEligible, cases[i].idleEligible);
        EXPECT_EQ(turns[i].isBusyOrWaiting, cases[i].busyOrWaiting);
        EXPECT_EQ(turns[i].messageID, sessions[i].messageID);
        EXPECT_EQ(turns[i].lastEventAt, sessions[i].lastEventAt);
    }
    EXPECT_GT(controller.frameLoop()->lastInputAt(), before);
}

TEST(AppControllerAwayTurns, BusySessionsDropTheirWaitBeforeRemovalsAndEndedTurnsFollowOnTheMainQueue) {
    auto tracker = std::make_shared<ScriptedTurnTracker>();
    ControllerRig rig(withTracker(tracker));
    auto& controller = rig.make();
    AppControllerTestAccess::setAwayComputerID(controller, "computer-1");
    const auto a = session("a", 0, SessionActivity::done);
    const auto b = session("b", 1, SessionActivity::tool);
    AwayIdleTurnTracking::SyncDelta delta;
    delta.endedTurns = {ended(a, "t3")};
    delta.becameBusyUIDs = {b.uid()};
    delta.removedUIDs = {"claude-code/local/gone"};

    // No engine running: the deltas go nowhere.
    tracker->script = {delta};
    controller.handleSessions({a, b});
    ASSERT_EQ(tracker->synced.size(), 1u);

    auto engine = std::make_shared<RecordingAwayEngine>();
    AppControllerTestAccess::setAwayEngine(controller, engine);
    tracker->script = {delta};
    controller.handleSessions({a, b});
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"busy " + b.uid(), "removed claude-code/local/gone"}));
    rig.main->runPending();
    EXPECT_EQ(engine->calls.back(), "ended " + a.uid() + " t3");
    EXPECT_EQ(engine->calls.size(), 3u);
}

TEST(AppControllerAwayTurns, EndedTurnsReachTheEngineThatRanWhenTheFeedRan) {
    auto tracker = std::make_shared<ScriptedTurnTracker>();
    ControllerRig rig(withTracker(tracker));
    auto& controller = rig.make();
    AppControllerTestAccess::setAwayComputerID(controller, "computer-1");
    auto first = std::make_shared<RecordingAwayEngine>();
    AppControllerTestAccess::setAwayEngine(controller, first);
    const auto a = session("a", 0, SessionActivity::idle);
    AwayIdleTurnTracking::SyncDelta delta;
    delta.endedTurns = {ended(a, "t1")};
    tracker->script = {delta};
    controller.handleSessions({a});
    AppControllerTestAccess::setAwayEngine(controller, nullptr);
    rig.main->runPending();
    EXPECT_EQ(first->calls, (std::vector<std::string>{"ended " + a.uid() + " t1"}));
}
