// The Codex desktop bus through the real tracker: a desktop thread of this computer from a temp
// CODEX_HOME, the fake bus reporting an approval and then a question on it, and keypad
// decisions and answers reaching the thread's owner and settling as delivered.
#include <fmt/format.h>

#include <future>

#include "tests/VazadarSessions/Sources/Codex/FakeDesktopBus.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

const double start = 1749988800;  // 2025-06-15T12:00:00Z
const std::string threadID = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5c";

class CodexDesktopEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        clock.set(Date::fromUnix(start));
        auto env = environment();
        CodexAppSource::Options codex;
        codex.home = codexHome.path();
        codex.pollInterval = 0.02;
        codex.storeInterval = 0.05;
        codex.hookDrainDelay = 0.05;
        codex.timeZone = TimeZone::utc();
        codex.now = clock.reader();
        codex.uptime = [] { return monotonicSeconds(); };
        codex.engineStatus = [] { return CodexEngineStatus{true, std::nullopt}; };
        env.codex = codex;
        CodexDesktopBusSource::Options desktop;
        desktop.socket = bus.socketPath();
        env.codexDesktopBus = desktop;
        make(std::move(env));
        tracker->setApprovalAgents({AgentKind::codex});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::codex};
        config.hookSocketPath = socketDir.string() + "/run/hooks.sock";
        ASSERT_TRUE(tracker->start(config));
    }
    bool waitForThread(const std::function<bool(const SessionSnapshot&)>& predicate) {
        return recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            const auto* s = findSession(list, threadID);
            return s && predicate(*s);
        });
    }
    SessionSnapshot current() {
        auto lists = recorder.all();
        return *findSession(lists.back(), threadID);
    }

    TempFolder socketDir;
    TempFolder codexHome{"cxd"};
    FakeDesktopBus bus{codexHome.path()};
};

TEST_F(CodexDesktopEndToEnd, AnApprovalAndAQuestionAreAnsweredFromTheKeypad) {
    writeFile(codexHome / "sessions/2025/06/15" / ("rollout-2025-06-15T11-59-50-" + threadID + ".jsonl"),
              fmt::format(R"({{"timestamp":"2025-06-15T11:59:50.000Z","type":"session_meta","payload":{{"id":"{}","cwd":"/work/api","source":"vscode","originator":"Codex Desktop"}}}})",
                          threadID) +
                  "\n");
    ASSERT_TRUE(waitForThread([](const auto&) { return true; }));

    // The tracker picks the desktop thread; the source connects and follows it.
    ASSERT_TRUE(bus.accept());
    ASSERT_TRUE(bus.initialize("vazadar-1"));
    auto following = bus.readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(*following->member("params"),
              JSONValue(JSONValue::Object{{"conversationId", threadID}, {"hostId", "local"}, {"following", true}}));

    bus.send(snapshotMessage(threadID, "desktop-app", 1, {commandApproval(threadID, JSONValue(7), "rm -r build")}));
    ASSERT_TRUE(waitForThread([](const auto& s) { return s.pendingApproval.has_value(); }));
    SessionSnapshot shown = current();
    EXPECT_EQ(shown.activity, SessionActivity::waitingPermission);
    EXPECT_EQ(shown.statusDetail, "Answer in Codex");
    EXPECT_EQ(shown.requestText, "rm -r build\n\n/work");
    EXPECT_EQ(shown.pendingApproval->commandSummary, "rm -r build");
    ASSERT_TRUE(shown.pendingApproval->desktopTarget);
    EXPECT_EQ(shown.pendingApproval->desktopTarget->threadID, threadID);

    std::promise<ApprovalDecisionOutcome> decided;
    tracker->decideApproval(*shown.pendingApproval, true, [&](ApprovalDecisionOutcome o) { decided.set_value(o); });
    auto decision = bus.read();
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->member("method")->stringValue(), "thread-follower-command-approval-decision");
    EXPECT_EQ(decision->member("targetClientId")->stringValue(), "desktop-app");
    EXPECT_EQ(*decision->member("params"),
              JSONValue(JSONValue::Object{{"conversationId", threadID}, {"requestId", 7}, {"decision", "accept"}}));
    bus.send(JSONValue::Object{{"type", "response"},
                               {"requestId", *decision->member("requestId")},
                               {"resultType", "success"},
                               {"result", JSONValue::Object{{"ok", true}}}});
    bus.send(snapshotMessage(threadID, "desktop-app", 2, {}));
    EXPECT_EQ(decided.get_future().get(), ApprovalDecisionOutcome::delivered);
    ASSERT_TRUE(waitForThread([](const auto& s) { return !s.pendingApproval && s.activity != SessionActivity::waitingPermission; }));

    // A question on the same thread, answered the same way.
    bus.send(snapshotMessage(threadID, "desktop-app", 3, {userInputRequest(threadID, JSONValue("ask-1"))}));
    ASSERT_TRUE(waitForThread([](const auto& s) { return s.pendingQuestion && s.pendingQuestion->requestID; }));
    auto question = *current().pendingQuestion;
    EXPECT_EQ(current().activity, SessionActivity::waitingQuestion);
    ASSERT_EQ(question.questions.size(), 1u);
    EXPECT_EQ(question.questions[0].text, "Which way?");

    std::promise<QuestionAnswerOutcome> answered;
    tracker->answerQuestion(*question.requestID, *question.digest, {{0}},
                            [&](QuestionAnswerOutcome o) { answered.set_value(o); });
    auto submitted = bus.read();
    ASSERT_TRUE(submitted);
    EXPECT_EQ(submitted->member("method")->stringValue(), "thread-follower-submit-user-input");
    EXPECT_EQ(*submitted->member("params")->member("response"),
              JSONValue(JSONValue::Object{{"answers", JSONValue::Object{{"q1", JSONValue::Object{{"answers", JSONValue::Array{JSONValue("Left")}}}}}}}));
    bus.send(JSONValue::Object{{"type", "response"},
                               {"requestId", *submitted->member("requestId")},
                               {"resultType", "success"},
                               {"result", JSONValue::Object{{"ok", true}}}});
    bus.send(snapshotMessage(threadID, "desktop-app", 4, {}));
    EXPECT_EQ(answered.get_future().get(), QuestionAnswerOutcome::delivered);
}

TEST_F(CodexDesktopEndToEnd, ADesktopThreadOfAConnectedRemoteHostIsFollowedOnThatHost) {
    const std::string remoteID = "0195a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5d";
    auto remoteEvent = [&](const std::string& name, const std::string& payload) {
        HookEvent e;
        e.name = HookEventName(name);
        e.sessionID = remoteID;
        e.host = "devbox";
        e.agent = AgentKind::codex;
        e.receivedAt = clock.now();
        e.payload = *JSONValue::decode(payload);
        tracker->receiveHookEvent(e);
    };
    remoteEvent("UserPromptSubmit", R"({"turn_id":"u1","prompt":"go"})");
    remoteEvent("VazadarRollout",
                fmt::format(R"({{"session_id":"{0}","replay":false,"rollout":{{"timestamp":"2025-06-15T11:59:55.000Z","type":"session_meta","payload":{{"id":"{0}","cwd":"/srv","source":"vscode","originator":"Codex Desktop"}}}}}})",
                            remoteID));
    tracker->setRemoteHostConnected("devbox", true);

    ASSERT_TRUE(bus.accept());
    ASSERT_TRUE(bus.initialize("vazadar-1"));
    auto following = bus.readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(*following->member("params"),
              JSONValue(JSONValue::Object{
                  {"conversationId", remoteID}, {"hostId", "remote-ssh-discovered:devbox"}, {"following", true}}));

    // A question there shows on the remote session, in Codex's hands: no request id to answer with.
    bus.send(snapshotMessage(remoteID, "desktop-app", 1, {userInputRequest(remoteID, JSONValue("ask-r"))}, {},
                             "remote-ssh-discovered:devbox"));
    SessionSnapshot remote;
    ASSERT_TRUE(recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
        for (const auto& s : list)
            if (s.id == remoteID && s.host == "devbox" && s.activity == SessionActivity::waitingQuestion) {
                remote = s;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(remote.statusDetail, "Answer in Codex");
    ASSERT_TRUE(remote.pendingQuestion);
    EXPECT_FALSE(remote.pendingQuestion->requestID);
    EXPECT_EQ(remote.pendingQuestion->questions.at(0).text, "Which way?");
}

}  // namespace
}  // namespace vazadar::testing
