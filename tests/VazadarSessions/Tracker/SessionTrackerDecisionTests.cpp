#include <future>

#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

class TrackerDecisions : public TrackerTest {
protected:
    void SetUp() override {
        make(environment());
        tracker->setApprovalAgents({AgentKind::claudeCode});
        auto config = configuration();
        config.hookSocketPath = socketDir.string() + "/hooks.sock";
        ASSERT_TRUE(tracker->start(config));
    }
    HookSocketClient hold(const std::string& query, const std::string& body) {
        clock.advance(1);
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + "/PermissionRequest?wait=1" + query, body));
        return client;
    }
    // The published snapshot of s1 once it shows a pending request.
    SessionSnapshot waitingSnapshot(SessionActivity activity) {
        EXPECT_TRUE(recorder.waitFor([&](const auto& list) {
            const auto* s = findSession(list, "s1");
            return s && s->activity == activity && (s->pendingApproval || (s->pendingQuestion && s->pendingQuestion->requestID));
        }));
        auto lists = recorder.all();
        const auto* s = findSession(lists.back(), "s1");
        return s ? *s : SessionSnapshot{};
    }
    TempFolder socketDir;
};

const std::string bashBody = R"({"session_id":"s1","tool_name":"Bash","tool_input":{"command":"rm -r build"}})";
const std::string questionBody =
    R"({"session_id":"s1","tool_name":"AskUserQuestion","tool_input":{"questions":[{"question":"Which colour?","header":"Colour","multiSelect":false,"options":[{"label":"Red"},{"label":"Blue"}]}]}})";

TEST_F(TrackerDecisions, KeypadAllowAndDenyReachTheHeldRequest) {
    auto first = hold("", bashBody);
    auto pending = *waitingSnapshot(SessionActivity::waitingPermission).pendingApproval;
    std::promise<ApprovalDecisionOutcome> outcome;
    tracker->decideApproval(pending, false, [&](ApprovalDecisionOutcome o) { outcome.set_value(o); });
    EXPECT_EQ(outcome.get_future().get(), ApprovalDecisionOutcome::delivered);
    auto reply = first.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{\"decision\":\"deny\",\"message\":\"Permission denied from Vazadar keypad.\"}");
    // Decided once: the same request is gone.
    EXPECT_EQ(tracker->decideHeldApproval(pending.requestID, true), ApprovalDecisionOutcome::unknownRequest);

    // Requests of other owners: no source yet, still exactly one answer.
    PendingApprovalInfo kimi;
    kimi.requestID = "kimi:1";
    std::promise<ApprovalDecisionOutcome> kimiOutcome;
    tracker->decideApproval(kimi, true, [&](ApprovalDecisionOutcome o) { kimiOutcome.set_value(o); });
    EXPECT_EQ(kimiOutcome.get_future().get(), ApprovalDecisionOutcome::disabled);
    PendingApprovalInfo desktop;
    desktop.requestID = "codex-desktop:t1";
    desktop.desktopTarget = CodexDesktopApprovalTarget{"t1", "local", "codex-desktop:t1"};
    std::promise<ApprovalDecisionOutcome> desktopOutcome;
    tracker->decideApproval(desktop, true, [&](ApprovalDecisionOutcome o) { desktopOutcome.set_value(o); });
    EXPECT_EQ(desktopOutcome.get_future().get(), ApprovalDecisionOutcome::disabled);
    EXPECT_EQ(tracker->decideHeldApproval("adapter:x", true), ApprovalDecisionOutcome::unknownRequest);
}

TEST_F(TrackerDecisions, QuestionAnswersNeedTheCurrentDigest) {
    auto client = hold("&kind=question", questionBody);
    auto question = *waitingSnapshot(SessionActivity::waitingQuestion).pendingQuestion;
    ASSERT_TRUE(question.requestID && question.digest);
    EXPECT_TRUE(question.isAnswerable());
    EXPECT_EQ(tracker->answerHeldQuestion(*question.requestID, "stale", {{1}}), QuestionAnswerOutcome::stale);
    EXPECT_EQ(tracker->answerHeldQuestion(*question.requestID, *question.digest, {{0, 1}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(tracker->answerHeldQuestion(*question.requestID, *question.digest, {{1}}), QuestionAnswerOutcome::delivered);
    auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    std::string body = bodyOf(*reply);
    EXPECT_NE(body.find("\"hookEventName\":\"PermissionRequest\""), std::string::npos) << body;
    EXPECT_NE(body.find("Blue"), std::string::npos) << body;
}

TEST_F(TrackerDecisions, AwayHoldsExtendReleaseAndDecide) {
    auto client = hold("", bashBody);
    auto pending = *waitingSnapshot(SessionActivity::waitingPermission).pendingApproval;
    tracker->extendAwayHold(pending.requestID, pending.requestedAt.addingTimeInterval(300));
    // Native Codex requests are not the hook server's: nothing happens.
    tracker->releaseAwayHold("codex-desktop:x");
    tracker->releaseAwayHold("nothing-held");
    tracker->releaseAwayHold(pending.requestID);
    auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{}");
    EXPECT_EQ(tracker->decideAwayApproval(pending.requestID, true), ApprovalDecisionOutcome::unknownRequest);

    auto second = hold("", bashBody);
    EXPECT_TRUE(recorder.waitFor([&](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->pendingApproval && s->pendingApproval->requestID != pending.requestID;
    }));
    auto lists = recorder.all();
    std::string secondID = findSession(lists.back(), "s1")->pendingApproval->requestID;
    // Past the hold's deadline the phone's decision is too late.
    clock.advance(neverTimesOut + 5);
    EXPECT_EQ(tracker->decideAwayApproval(secondID, true), ApprovalDecisionOutcome::expired);
    reply = second.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{}");
    EXPECT_EQ(tracker->decideAwayApproval("codex-app-server:x", true), ApprovalDecisionOutcome::disabled);
    EXPECT_EQ(tracker->answerAwayQuestion("kimi:q", "d", {{0}}), QuestionAnswerOutcome::unknownRequest);
}

TEST_F(TrackerDecisions, AfterStopEveryCallStillAnswers) {
    tracker->stop();
    EXPECT_EQ(tracker->decideHeldApproval("claude-code/local/s1#x", true), ApprovalDecisionOutcome::unknownRequest);
    EXPECT_EQ(tracker->answerHeldQuestion("claude-code/local/s1#q", "d", {{0}}), QuestionAnswerOutcome::unknownRequest);
    PendingApprovalInfo app;
    app.requestID = "codex-app-server:1";
    app.appServerTarget = CodexAppServerApprovalTarget{"local", "t", "u", "i", "codex-app-server:1"};
    std::promise<ApprovalDecisionOutcome> outcome;
    tracker->decideApproval(app, true, [&](ApprovalDecisionOutcome o) { outcome.set_value(o); });
    EXPECT_EQ(outcome.get_future().get(), ApprovalDecisionOutcome::disabled);
}

}  // namespace
}  // namespace vazadar::testing

namespace vazadar::testing {
namespace {

TEST_F(TrackerDecisions, TestControlOnlyOverTheUnixSocket) {
    const std::string path = std::string("/control/") + kControlToken + "/state";
    auto ask = [&] {
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/hooks.sock");
        client.write(getRequest(path));
        return client.readToEnd().value_or("");
    };
    EXPECT_EQ(bodyOf(ask()), "{\"error\":\"unavailable\"}");
    tracker->setOnTestControl([](TestControlRequest request, std::function<void(ControlReply)> reply) {
        reply(ControlReply{200, "{\"action\":\"" + std::string(toString(request.action)) + "\"}"});
    });
    EXPECT_EQ(bodyOf(ask()), "{\"action\":\"state\"}");

    // The same tracker on TCP never serves the route, whatever the token.
    tracker->stop();
    ASSERT_TRUE(tracker->start(configuration()));
    auto endpoint = tracker->hookEndpoint();
    ASSERT_TRUE(endpoint && endpoint->asTCP());
    auto client = HookSocketClient::tcp(endpoint->asTCP()->port);
    client.write(getRequest(path));
    auto response = client.readToEnd();
    ASSERT_TRUE(response);
    EXPECT_EQ(statusOf(*response), 404);
}

}  // namespace
}  // namespace vazadar::testing
