// Kimi Code through the real tracker and hook server: a hook call on the kimi-code route, the
// session from its files, then an approval and a question from a fake Kimi server decided
// through the tracker.
#include <future>

#include "VazadarSessions/Sources/KimiCode/KimiCodeTrackerSource.hpp"
#include "tests/VazadarSessions/Sources/KimiCode/FakeKimiServer.hpp"
#include "tests/VazadarSessions/Sources/KimiCode/KimiCodeHome.hpp"
#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

const std::string sessionID = "session_7d444840-9dc0-11d1-b245-5ffdce74fad2";

int64_t nowMs() { return static_cast<int64_t>(Date::now().timeIntervalSince1970() * 1000); }

class KimiCodeTrackerEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        clock.set(Date::now());
        kimi.writeIndex(kimi.indexLine(sessionID));
        kimi.writeState(sessionID, nowMs(), R"(,"title":"Ship it")");
        writeFile(kimi.wire(sessionID), KimiCodeHome::event(R"({"type":"agent.turn.started"})", nowMs()));
        server.setSessions(R"({"code":0,"data":{"items":[{"id":")" + sessionID + R"(","status":"running"}]}})");
        server.setSnapshot(sessionID, R"({"code":0,"data":{"pending_approvals":[{"approval_id":"a1","session_id":")" +
                                          sessionID +
                                          R"(","agent_id":"main","tool_call_id":"c1","tool_name":"Bash","action":"rm -rf build","created_at":)" +
                                          std::to_string(nowMs()) + "}]}}");
        server.setPostReply(200, R"({"code":0,"data":{"outcome":"approved"}})");
        server.announce(kimi.root());

        auto env = environment();
        KimiCodeSource::Options options(kimi.root());
        options.pollInterval = 0.02;
        options.serverSessionsInterval = 0.05;
        options.serverSnapshotInterval = 0.05;
        env.sourceFactories[AgentKind::kimiCode] = KimiCodeTrackerSource::factory(options);
        make(std::move(env));
        tracker->setApprovalAgents({AgentKind::kimiCode});
        auto config = configuration();
        config.enabledAgents = {AgentKind::claudeCode, AgentKind::kimiCode};
        config.hookSocketPath = socketDir.string() + "/run/hooks.sock";
        auto started = tracker->start(config);
        ASSERT_TRUE(started) << started.error().description();
    }
    void postKimiHook(const std::string& event, const std::string& body) {
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/run/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + "/kimi-code/" + event, body));
        auto response = client.readToEnd();
        ASSERT_TRUE(response);
        EXPECT_EQ(statusOf(*response), 200);
    }
    bool waitFor(const std::function<bool(const SessionSnapshot&)>& predicate) {
        return recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            const auto* s = findSession(list, sessionID);
            return s && predicate(*s);
        });
    }

    TempFolder socketDir;
    KimiCodeHome kimi;
    FakeKimiServer server;
};

TEST_F(KimiCodeTrackerEndToEnd, HookFilesAndAnApprovalDecidedThroughTheTracker) {
    postKimiHook("SessionStart", R"({"session_id":")" + sessionID + R"(","model":"kimi-k2"})");
    ASSERT_TRUE(waitFor([](const SessionSnapshot& s) {
        return s.agent == AgentKind::kimiCode && s.title == "Ship it" && s.model == "kimi-k2" && s.receivesHooks;
    }));
    EXPECT_EQ(tracker->kimiSessionTitle(sessionID), "Ship it");

    ASSERT_TRUE(waitFor([](const SessionSnapshot& s) { return s.pendingApproval.has_value(); }));
    auto list = recorder.last();
    const SessionSnapshot* shown = findSession(list, sessionID);
    ASSERT_TRUE(shown && shown->pendingApproval);
    PendingApprovalInfo approval = *shown->pendingApproval;
    EXPECT_EQ(approval.commandSummary, "rm -rf build");

    std::promise<ApprovalDecisionOutcome> decided;
    tracker->decideApproval(approval, true, [&](ApprovalDecisionOutcome o) { decided.set_value(o); });
    EXPECT_EQ(decided.get_future().get(), ApprovalDecisionOutcome::delivered);
    ASSERT_EQ(server.posts().size(), 1u);
    EXPECT_EQ(server.posts()[0].body, R"({"decision":"approved","kind":"approval"})");

    server.setSnapshot(sessionID, R"({"code":0,"data":{"pending_questions":[{"question_id":"q1","session_id":")" + sessionID +
                                      R"(","created_at":)" + std::to_string(nowMs()) +
                                      R"(,"questions":[{"id":"i1","question":"Deploy?","options":[{"id":"y","label":"Yes"},{"id":"n","label":"No"}]}]}]}})");
    server.setPostReply(200, R"({"code":0,"data":{"outcome":"answered"}})");
    ASSERT_TRUE(waitFor([](const SessionSnapshot& s) { return s.pendingQuestion.has_value(); }));
    auto later = recorder.last();
    const SessionSnapshot* asking = findSession(later, sessionID);
    ASSERT_TRUE(asking && asking->pendingQuestion);
    PendingQuestionInfo question = *asking->pendingQuestion;
    std::promise<QuestionAnswerOutcome> answered;
    tracker->answerQuestion(*question.requestID, *question.digest, {{0}}, [&](QuestionAnswerOutcome o) { answered.set_value(o); });
    EXPECT_EQ(answered.get_future().get(), QuestionAnswerOutcome::delivered);
    ASSERT_EQ(server.posts().size(), 2u);
    EXPECT_NE(server.posts()[1].body.find(R"("option_id":"y")"), std::string::npos);
}

}  // namespace
}  // namespace vazadar::testing
