#include <gtest/gtest.h>

#include "VazadarSessions/HookPayload/ApprovalFields.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/ManualClock.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

const std::string holdPath = std::string("/h/") + kToken + "/PermissionRequest?wait=1";
const std::string questionPath = std::string("/h/") + kToken + "/PermissionRequest?wait=1&kind=question";

std::string bashBody(const std::string& session, const std::string& command = "ls  -la\n/tmp") {
    return "{\"session_id\":\"" + session + "\",\"tool_name\":\"Bash\",\"tool_input\":{\"command\":" + JSON(command).dump() +
           ",\"description\":\"List\"}}";
}

const std::string questionBody =
    R"({"session_id":"q1","tool_name":"AskUserQuestion","tool_input":{"questions":[)"
    R"({"question":"Which colour?","header":"Colour","multiSelect":false,"options":[{"label":"Red, warm"},{"label":"Blue"}]},)"
    R"({"question":"Which sizes?","multiSelect":true,"options":[{"label":"S"},{"label":"M \"mid\""},{"label":"a/b, c"}]}]}})";

class HeldApprovals : public ::testing::Test {
protected:
    void start(std::function<void(HookServer::Options&)> adjust = {}) {
        auto options = recordingOptions(recorder);
        options.now = clock.reader();
        if (adjust) adjust(options);
        server = HookServer::create(options);
        port = *server->listen(0);
    }
    void TearDown() override {
        if (server) server->stop();
    }
    HookSocketClient send(const std::string& path, const std::string& body) {
        auto client = HookSocketClient::tcp(port);
        client.write(postRequest(path, body));
        return client;
    }
    // Waits for the n-th held event and returns it.
    HeldApproval heldNumber(size_t n) {
        EXPECT_TRUE(recorder.waitUntil([&] {
            size_t count = 0;
            for (const auto& e : recorder.approvals) count += e.kind == ApprovalServerEvent::Case::held;
            return count >= n;
        }));
        std::lock_guard lock(recorder.mutex);
        size_t count = 0;
        for (const auto& e : recorder.approvals)
            if (e.kind == ApprovalServerEvent::Case::held && ++count == n) return e.approval;
        return {};
    }
    size_t releasedCount() {
        std::lock_guard lock(recorder.mutex);
        size_t count = 0;
        for (const auto& e : recorder.approvals) count += e.kind == ApprovalServerEvent::Case::released;
        return count;
    }

    Recorder recorder;
    ManualClock clock;
    std::shared_ptr<HookServer> server;
    uint16_t port = 0;
};

const std::string allowReply =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 20\r\nConnection: close\r\n\r\n{\"decision\":\"allow\"}";

}  // namespace

TEST_F(HeldApprovals, HeldUntilDecided) {
    start();
    auto client = send(holdPath, bashBody("s1"));
    HeldApproval held = heldNumber(1);
    EXPECT_TRUE(held.requestID.starts_with("claude-code/local/s1#")) << held.requestID;
    EXPECT_TRUE(held.requestID.ends_with("-n1")) << held.requestID;
    EXPECT_EQ(held.sessionUID, "claude-code/local/s1");
    EXPECT_EQ(held.toolName, "Bash");
    EXPECT_EQ(held.commandSummary, "ls -la /tmp");
    EXPECT_FALSE(held.kind.isQuestion);
    EXPECT_EQ(held.inputDigest, hookInputDigest(bashBody("s1")));
    // The hook event itself was reported too.
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() == 1; }));
    EXPECT_EQ(recorder.hookList()[0].event, "PermissionRequest");

    EXPECT_EQ(server->decideApproval(held.requestID, true), ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(client.readToEnd(), std::optional<std::string>(allowReply));
    EXPECT_EQ(server->decideApproval(held.requestID, true), ApprovalDecisionOutcome::unknownRequest);
    auto events = recorder.approvalEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], ApprovalServerEvent::released(held.requestID, held.sessionUID));

    auto denied = send(holdPath, bashBody("s2"));
    HeldApproval second = heldNumber(2);
    EXPECT_TRUE(second.requestID.ends_with("-n2"));
    EXPECT_EQ(server->decideAwayApproval(second.requestID, false), ApprovalDecisionOutcome::delivered);
    auto reply = denied.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{\"decision\":\"deny\",\"message\":\"Permission denied from Vazadar keypad.\"}");
}

TEST_F(HeldApprovals, NewerRequestOfASessionSupersedesTheOlder) {
    start();
    auto first = send(holdPath, bashBody("s1"));
    HeldApproval one = heldNumber(1);
    // A subagent's request of the same session shares its session uid.
    auto second = send(holdPath, "{\"session_id\":\"s1\",\"agent_id\":\"sub\",\"tool_name\":\"Write\",\"tool_input\":{\"file_path\":\"/a/b.txt\"}}");
    HeldApproval two = heldNumber(2);
    EXPECT_EQ(first.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    auto events = recorder.approvalEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], ApprovalServerEvent::released(one.requestID, one.sessionUID));
    EXPECT_EQ(events[2].approval.requestID, two.requestID);
    EXPECT_EQ(two.agentID, std::optional<std::string>("sub"));
    EXPECT_EQ(two.commandSummary, "/a/b.txt");

    // A question of the same session is held beside the permission request.
    auto question = send(questionPath, R"({"session_id":"s1","tool_name":"AskUserQuestion","tool_input":{"questions":[{"question":"Go?","options":[{"label":"Yes"},{"label":"No"}]}]}})");
    HeldApproval three = heldNumber(3);
    EXPECT_TRUE(three.kind.isQuestion);
    EXPECT_NE(three.requestID.find("#q"), std::string::npos);
    EXPECT_EQ(server->heldApprovals().size(), 2u);
}

TEST_F(HeldApprovals, TimeOutAndExtension) {
    start([](HookServer::Options& o) { o.approvalHold = 0.01; });
    auto client = send(holdPath, bashBody("s1"));
    HeldApproval held = heldNumber(1);
    EXPECT_EQ(client.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    EXPECT_TRUE(waitFor([&] { return releasedCount() == 1; }));
    EXPECT_EQ(server->decideApproval(held.requestID, true), ApprovalDecisionOutcome::unknownRequest);
}

// An extension never moves the deadline earlier, and the time-out follows a later one on the
// server's clock.
TEST_F(HeldApprovals, ExtensionMovesTheDeadline) {
    start([](HookServer::Options& o) { o.approvalHold = 300; });
    auto first = send(holdPath, bashBody("s1"));
    HeldApproval one = heldNumber(1);
    server->extendHold(one.requestID, one.receivedAt.addingTimeInterval(100));
    clock.advance(150);
    EXPECT_EQ(server->decideAwayApproval(one.requestID, true), ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(first.readToEnd(), std::optional<std::string>(allowReply));

    auto second = send(holdPath, bashBody("s2"));
    HeldApproval two = heldNumber(2);
    clock.set(two.receivedAt.addingTimeInterval(299.99));
    server->extendHold(two.requestID, two.receivedAt.addingTimeInterval(300.02));
    EXPECT_EQ(second.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    EXPECT_TRUE(waitFor([&] { return server->heldApprovals().empty(); }));
}

TEST_F(HeldApprovals, KeypadAndPhoneWindows) {
    // The shipped hold: the phone's window without an extension.
    start([](HookServer::Options& o) { o.approvalHold = 25; });
    auto a = send(holdPath, bashBody("a"));
    HeldApproval first = heldNumber(1);
    auto b = send(holdPath, bashBody("b"));
    HeldApproval second = heldNumber(2);
    auto c = send(holdPath, bashBody("c"));
    HeldApproval third = heldNumber(3);
    // The phone extends two of them far beyond the cap; the deadline stops at 600 s.
    server->extendHold(first.requestID, first.receivedAt.addingTimeInterval(300));
    server->extendHold(third.requestID, third.receivedAt.addingTimeInterval(900));

    clock.advance(130);
    // Past the keypad's 120 s: answered without a decision.
    EXPECT_EQ(server->decideApproval(first.requestID, true), ApprovalDecisionOutcome::expired);
    EXPECT_EQ(a.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    // The phone follows the deadline: 25 s without extension has passed ...
    EXPECT_EQ(server->decideAwayApproval(second.requestID, true), ApprovalDecisionOutcome::expired);
    EXPECT_EQ(b.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    // ... the capped extension has not until 600 s.
    clock.advance(469);
    EXPECT_EQ(server->decideAwayApproval(third.requestID, true), ApprovalDecisionOutcome::delivered);
    EXPECT_EQ(c.readToEnd(), std::optional<std::string>(allowReply));

    auto d = send(holdPath, bashBody("d"));
    HeldApproval fourth = heldNumber(4);
    server->extendHold(fourth.requestID, fourth.receivedAt.addingTimeInterval(900));
    clock.advance(601);
    EXPECT_EQ(server->decideAwayApproval(fourth.requestID, true), ApprovalDecisionOutcome::expired);
}

TEST_F(HeldApprovals, DisabledAgentKeepsTheRequestHeld) {
    std::atomic<bool> policy{true};
    start([&](HookServer::Options& o) { o.approvalPolicy = [&](const AgentKind&) { return policy.load(); }; });
    auto client = send(holdPath, bashBody("s1"));
    HeldApproval held = heldNumber(1);
    policy = false;
    EXPECT_EQ(server->decideApproval(held.requestID, true), ApprovalDecisionOutcome::disabled);
    EXPECT_EQ(server->heldApprovals().size(), 1u);
    server->releaseHeld(held.requestID);
    EXPECT_EQ(client.readToEnd(), std::optional<std::string>(okEmptyResponse()));
}

TEST_F(HeldApprovals, ClosedConnectionAndStopSendNothing) {
    start();
    {
        auto client = send(holdPath, bashBody("gone"));
        heldNumber(1);
    }  // the agent's hook script goes away
    EXPECT_TRUE(waitFor([&] { return releasedCount() == 1; }));
    EXPECT_TRUE(server->heldApprovals().empty());

    auto waiting = send(holdPath, bashBody("s2"));
    heldNumber(2);
    server->stop();
    EXPECT_EQ(releasedCount(), 2u);
    EXPECT_EQ(waiting.readToEnd(), std::optional<std::string>(""));
}

TEST_F(HeldApprovals, RequestsThatAreNotHeld) {
    int grants = 0;
    start([&](HookServer::Options& o) {
        o.sessionGrantMatcher = [&](const std::string& uid, const AgentKind& agent, const std::string& tool, const std::string& digest) {
            ++grants;
            return uid == "claude-code/local/granted" && agent == AgentKind::claudeCode && tool == "Bash" && digest.size() == 64;
        };
    });
    const std::vector<std::pair<std::string, std::string>> cases = {
        {holdPath, "{\"tool_name\":\"Bash\"}"},                                     // no session
        {holdPath, "not json"},                                                    // no object
        {holdPath, "{\"session_id\":\"s\",\"tool_name\":\"AskUserQuestion\"}"},    // waits for the user itself
        {questionPath, "{\"session_id\":\"s\",\"tool_name\":\"Bash\"}"},           // not a question
        {std::string("/h/") + kToken + "/zcode/PermissionRequest?wait=1&kind=question", questionBody},  // questions: claude-code only
        {std::string("/h/") + kToken + "/zcode/PermissionRequest?wait=1",
         "{\"session_id\":\"z\",\"tool_name\":\"ExitPlanMode\"}"},
    };
    for (const auto& [path, body] : cases) {
        auto client = send(path, body);
        EXPECT_EQ(client.readToEnd(), std::optional<std::string>(okEmptyResponse())) << body;
    }
    auto granted = send(holdPath, bashBody("granted"));
    EXPECT_EQ(granted.readToEnd(), std::optional<std::string>(allowReply));
    EXPECT_EQ(grants, 1);
    EXPECT_TRUE(recorder.approvalEvents().empty());

    // "?wait=true" is not a hold: answered at once as a plain hook.
    auto plain = send(std::string("/h/") + kToken + "/PermissionRequest?wait=true", bashBody("p"));
    EXPECT_EQ(plain.readToEnd(), std::optional<std::string>(okEmptyResponse()));
}

TEST_F(HeldApprovals, AtMostSixteenHeld) {
    start();
    std::vector<HookSocketClient> clients;
    for (int i = 0; i < 16; ++i) clients.push_back(send(holdPath, bashBody("s" + std::to_string(i))));
    heldNumber(16);
    auto extra = send(holdPath, bashBody("extra"));
    EXPECT_EQ(extra.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    EXPECT_EQ(server->heldApprovals().size(), 16u);
}

TEST_F(HeldApprovals, QuestionAnswers) {
    start();
    auto client = send(questionPath, questionBody);
    HeldApproval held = heldNumber(1);
    ASSERT_TRUE(held.kind.isQuestion);
    ASSERT_EQ(held.kind.questions.size(), 2u);
    EXPECT_EQ(held.kind.questions[1].options[1].label, "M \"mid\"");
    EXPECT_EQ(held.inputDigest, std::optional<std::string>(held.kind.digest));
    EXPECT_EQ(server->decideApproval(held.requestID, true), ApprovalDecisionOutcome::unknownRequest);

    EXPECT_EQ(server->answerQuestion(held.requestID, "other", {{0}, {0}}), QuestionAnswerOutcome::stale);
    EXPECT_EQ(server->answerQuestion(held.requestID, held.kind.digest, {{0, 1}, {0}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(server->answerQuestion(held.requestID, held.kind.digest, {{0}, {3}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(server->heldApprovals().size(), 1u);
    EXPECT_EQ(server->answerQuestion(held.requestID, held.kind.digest, {{0}, {2, 1}}), QuestionAnswerOutcome::delivered);
    auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    std::string expectedInput =
        R"({"answers":{"Which colour?":"Red, warm","Which sizes?":"\"M \\\"mid\\\"\", \"a/b, c\""},"questions":[)"
        R"({"header":"Colour","multiSelect":false,"options":[{"label":"Red, warm"},{"label":"Blue"}],"question":"Which colour?"},)"
        R"({"multiSelect":true,"options":[{"label":"S"},{"label":"M \"mid\""},{"label":"a/b, c"}],"question":"Which sizes?"}]})";
    EXPECT_EQ(bodyOf(*reply),
              R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow","updatedInput":)" +
                  expectedInput + "}}}");
    EXPECT_EQ(server->answerQuestion(held.requestID, held.kind.digest, {{0}, {0}}), QuestionAnswerOutcome::unknownRequest);
}
