// Pending requests, decisions, answers and taps coming back to the adapter as numbered events
// over the real socket: request admission, the projection, outcomes, the long poll, the
// cursor rule, and decision events kept until their deadline.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "tests/VazadarSessions/Sources/Adapter/AdapterAPITestSupport.hpp"

namespace vazadar {
namespace {

using namespace vazadar::testing;

const std::string questionSession =
    R"({"title":"Deploy","activity":"waitingQuestion","question":{"id":"q1","questions":[)"
    R"({"text":"Which target?","header":"Target","options":[{"label":"staging"},{"label":"prod","description":"live"}]}]}})";
const std::string approvalSession =
    R"({"title":"Build","activity":"waitingPermission","approval":{"id":"a1","toolName":"Bash","commandSummary":"make all"}})";

class AdapterEvents : public AdapterAPI {
protected:
    void SetUp() override {
        AdapterAPI::SetUp();
        auto reply = registerBot("dev.example.bot", R"({"name":"Build Bot","palette":{"baseHue":200},)"
                                                    R"("capabilities":["tap","approvals","questions"]})");
        ASSERT_EQ(reply.status, 201);
        owner = "X-Vazadar-Adapter-Token: " + std::string(*reply.json().member("adapterToken")->stringValue()) + "\r\n";
        source->setAccess({AgentKind("dev.example.bot")}, {}, {});
        source->setApproveAgents({AgentKind("dev.example.bot")});
    }
    Reply update(const std::string& id, const std::string& body) {
        return call("POST", "/a/v1/adapters/dev.example.bot/sessions/" + id, body, owner);
    }
    Reply poll(const std::string& body) { return call("POST", "/a/v1/adapters/dev.example.bot/events", body, owner); }
    AdapterSessionRow only() {
        auto output = lastOutput();
        EXPECT_EQ(output.sessions.size(), 1u);
        return output.sessions.empty() ? AdapterSessionRow{} : output.sessions[0];
    }
    std::string owner;
};

TEST_F(AdapterEvents, QuestionAnsweredThroughTheEventChannel) {
    ASSERT_EQ(update("s1", questionSession).status, 200);
    auto shown = only();
    ASSERT_TRUE(shown.pendingQuestion.has_value());
    const auto& pending = *shown.pendingQuestion;
    ASSERT_TRUE(pending.requestID && pending.digest);
    EXPECT_TRUE(pending.requestID->starts_with("adapter:"));
    EXPECT_EQ(pending.maxAgeSeconds, 600);
    EXPECT_EQ(pending.questions[0].options[1].description, "live");

    EXPECT_EQ(source->answerHeld(*pending.requestID, "other digest", {{1}}), QuestionAnswerOutcome::stale);
    EXPECT_EQ(source->answerHeld(*pending.requestID, *pending.digest, {{0, 1}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(source->answerHeld(*pending.requestID, *pending.digest, {{2}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(source->answerHeld("adapter:nothing", *pending.digest, {{1}}), QuestionAnswerOutcome::unknownRequest);
    EXPECT_EQ(source->answerHeld(*pending.requestID, *pending.digest, {{1}}), QuestionAnswerOutcome::delivered);
    EXPECT_EQ(source->answerHeld(*pending.requestID, *pending.digest, {{1}}), QuestionAnswerOutcome::unknownRequest);
    EXPECT_FALSE(only().pendingQuestion) << "a decided request is no longer shown";

    auto events = poll(R"({"after":0})");
    ASSERT_EQ(events.status, 200);
    Date deadline = clock.now().addingTimeInterval(600);
    auto expected = JSONValue::Object{{"acknowledged", 0},
                                      {"lastSequence", 1},
                                      {"events", JSONValue::Array{JSONValue::Object{{"sequence", 1},
                                                                                    {"type", "question"},
                                                                                    {"sessionId", "s1"},
                                                                                    {"host", "local"},
                                                                                    {"requestId", "q1"},
                                                                                    {"picks", JSONValue::Array{JSONValue::Array{1}}},
                                                                                    {"expiresAt", deadline.timeIntervalSince1970()}}}}};
    EXPECT_EQ(events.json(), JSONValue(expected)) << events.body;

    // The adapter clears the request with its next push; the answer stays until acknowledged.
    ASSERT_EQ(update("s1", R"({"activity":"thinking"})").status, 200);
    auto again = poll(R"({"after":0})");
    EXPECT_EQ(again.json().member("events")->arrayValue()->size(), 1u);
    auto acked = poll(R"({"after":1,"ack":1})");
    EXPECT_EQ(acked.body, R"({"acknowledged":1,"events":[],"lastSequence":1})");
    EXPECT_EQ(source->droppedDecisionEvents(), 0);
}

TEST_F(AdapterEvents, UnacknowledgedDecisionGoesOnlyAtItsDeadlineAndIsCounted) {
    ASSERT_EQ(update("s1", approvalSession).status, 200);
    auto pending = only().pendingApproval;
    ASSERT_EQ(source->decideHeld(pending->requestID, false), ApprovalDecisionOutcome::delivered);
    ASSERT_EQ(update("s1", R"({"activity":"thinking"})").status, 200);  // the request is cleared
    for (int i = 0; i < 2; ++i) {
        clock.advance(55);
        auto events = poll(R"({"after":0})");
        ASSERT_EQ(events.json().member("events")->arrayValue()->size(), 1u) << events.body;
    }
    clock.advance(11);  // past the 120 s deadline
    EXPECT_EQ(poll(R"({"after":0})").body, R"({"acknowledged":0,"events":[],"lastSequence":1})");
    EXPECT_EQ(source->droppedDecisionEvents(), 1);
}

TEST_F(AdapterEvents, ApprovalOutcomes) {
    ASSERT_EQ(update("s1", approvalSession).status, 200);
    auto pending = only().pendingApproval;
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->toolName, "Bash");
    EXPECT_EQ(pending->commandSummary, "make all");
    EXPECT_EQ(pending->maxAgeSeconds, 120);

    source->setApproveAgents({});
    EXPECT_FALSE(only().pendingApproval) << "not answered from the keypad: not shown";
    EXPECT_EQ(source->decideHeld(pending->requestID, true), ApprovalDecisionOutcome::unknownRequest) << "withdrawn";

    ASSERT_EQ(update("s2", R"({"title":"Build","activity":"waitingPermission","approval":{"id":"a2","toolName":"Bash","commandSummary":"x"}})")
                  .status,
              200);
    source->setApproveAgents({AgentKind("dev.example.bot")});
    auto second = lastOutput().sessions[1].pendingApproval;
    ASSERT_TRUE(second.has_value());
    for (double step : {50.0, 50.0, 21.0}) {  // heartbeats keep the registration alive
        clock.advance(step);
        ASSERT_EQ(call("POST", "/a/v1/adapters/dev.example.bot/heartbeat", "", owner).status, 204);
    }
    EXPECT_EQ(source->decideHeld(second->requestID, true), ApprovalDecisionOutcome::expired);
}

TEST_F(AdapterEvents, RequestAdmission) {
    struct Case {
        std::string body;
        int status;
        std::string message;
    };
    ASSERT_EQ(update("s1", approvalSession).status, 200);
    auto first = only().pendingApproval->requestID;
    ASSERT_EQ(update("s1", approvalSession).status, 200);
    EXPECT_EQ(only().pendingApproval->requestID, first) << "the same request keeps its correlation id";
    const Case cases[] = {
        {R"({"approval":{"id":"a1","toolName":"Bash","commandSummary":"other"}})", 409, "request content changed; use a fresh id"},
        {R"({"activity":"idle","approval":{"id":"a9","toolName":"Bash","commandSummary":"x"}})", 422,
         "pending request requires capability and matching waiting activity"},
        {R"({"approval":{"id":"a2","toolName":"AskUserQuestion","commandSummary":"x"}})", 422, "interactive tools must use question"},
        {R"({"approval":{"id":"a2"},"question":{"id":"q2"}})", 422, "one pending request per session"},
        {R"({"question":{"id":"q2","questions":[{"text":"?","options":[{"label":"a"},{"label":"a"}]}]}})", 422,
         "option labels must be unique"},
        {R"({"question":{"id":"q2","questions":[{"text":"?","options":[{"label":"a"}]}]}})", 422, "question requires 2...4 options"},
    };
    for (const auto& c : cases) {
        auto reply = update("s1", c.body);
        EXPECT_EQ(reply.status, c.status) << c.body;
        auto json = reply.json();
        ASSERT_TRUE(json.member("error")) << reply.body;
        EXPECT_EQ(json.member("error")->member("message")->stringValue(), c.message) << c.body;
    }
    ASSERT_EQ(update("s1", R"({"approval":null})").status, 200);
    EXPECT_FALSE(only().pendingApproval);
    auto reused = update("s1", approvalSession);
    EXPECT_EQ(reused.status, 409);
    EXPECT_EQ(reused.json().member("error")->member("message")->stringValue(), "request id was already used; use a fresh id");
}

TEST_F(AdapterEvents, LongPollWakesOnATapAndCursorRule) {
    ASSERT_EQ(update("s1", R"({"title":"T","activity":"thinking"})").status, 200);
    auto parked = std::async(std::launch::async, [this] { return poll(R"({"after":0,"waitSeconds":2})"); });
    // Barrier: the poll is parked once a second poll is refused as pending.
    Reply second;
    for (int i = 0; i < 2000; ++i) {
        second = poll(R"({"after":0})");
        if (second.status == 409) break;
        std::this_thread::yield();
    }
    EXPECT_EQ(second.body, R"({"error":{"code":"poll_pending","message":"only one outstanding event poll per adapter"}})");
    EXPECT_TRUE(source->tap("dev.example.bot/local/s1"));
    auto woken = parked.get();
    EXPECT_EQ(woken.body, R"({"acknowledged":0,"events":[{"host":"local","sequence":1,"sessionId":"s1","type":"tap"}],"lastSequence":1})");
    auto cursor = poll(R"({"after":2})");
    EXPECT_EQ(cursor.body, R"({"error":{"code":"invalid_cursor","message":"cursor must follow acknowledged/delivered sequences"}})");
    EXPECT_EQ(poll(R"({"waitSeconds":3})").json().member("error")->member("message")->stringValue(),
              "waitSeconds: an integer from 0 to 2");
}

}  // namespace
}  // namespace vazadar
