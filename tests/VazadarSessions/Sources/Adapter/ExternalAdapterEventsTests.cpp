// Pending requests, decisions, answers and taps coming back to the adapter as numbered events
// over the real socket: request admission, the projection, outcomes, the long poll, the
// cursor rule, and decision events kept until their deadline.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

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
    // Parks a poll on another thread; returns once a second poll is refused as pending.
    std::future<Reply> parkPoll(const std::string& id, const std::string& token) {
        const std::string path = "/a/v1/adapters/" + id + "/events";
        auto parked =
            std::async(std::launch::async, [=, this] { return call("POST", path, R"({"after":0,"waitSeconds":2})", token); });
        for (int i = 0; i < 2000; ++i) {
            clock.advance(0.05);  // keeps the adapter's bucket from running dry
            if (call("POST", path, R"({"after":0})", token).status == 409) return parked;
        }
        ADD_FAILURE() << "the poll of " << id << " never parked";
        return parked;
    }
    std::string lastSequence() {
        auto reply = poll(R"({"after":0})");
        const auto* last = reply.json().member("lastSequence");
        return last ? *reply.json().member("lastSequence")->sortedJSONData() : reply.body;
    }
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
    auto parked = parkPoll("dev.example.bot", owner);
    auto second = poll(R"({"after":0})");
    EXPECT_EQ(second.body, R"({"error":{"code":"poll_pending","message":"only one outstanding event poll per adapter"}})");
    EXPECT_TRUE(source->tap("dev.example.bot/local/s1"));
    auto woken = parked.get();
    EXPECT_EQ(woken.body, R"({"acknowledged":0,"events":[{"host":"local","sequence":1,"sessionId":"s1","type":"tap"}],"lastSequence":1})");
    auto cursor = poll(R"({"after":2})");
    EXPECT_EQ(cursor.body, R"({"error":{"code":"invalid_cursor","message":"cursor must follow acknowledged/delivered sequences"}})");
    EXPECT_EQ(poll(R"({"waitSeconds":3})").json().member("error")->member("message")->stringValue(),
              "waitSeconds: an integer from 0 to 2");
}

TEST_F(AdapterEvents, AnswerPicksLivenessAndWhoMayAnswer) {
    const std::string multi = R"({"title":"Pick","activity":"waitingQuestion","question":{"id":"m1","questions":[)"
                              R"({"text":"Which?","multiSelect":true,"options":[{"label":"a"},{"label":"b"},{"label":"c"}]}]}})";
    ASSERT_EQ(update("s1", multi).status, 200);
    auto question = *only().pendingQuestion;
    EXPECT_EQ(source->answerHeld(*question.requestID, *question.digest, {{}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(source->answerHeld(*question.requestID, *question.digest, {{1, 1}}), QuestionAnswerOutcome::invalid);
    EXPECT_EQ(source->answerHeld(*question.requestID, *question.digest, {{2, 0}}), QuestionAnswerOutcome::delivered);
    auto events = poll(R"({"after":0})");
    EXPECT_EQ(*events.json().member("events")->arrayValue()->at(0).member("picks")->sortedJSONData(), "[[0,2]]")
        << "picks go out sorted";
    ASSERT_EQ(update("s1", multi).status, 200);
    EXPECT_FALSE(only().pendingQuestion) << "the same request pushed again stays decided";

    // A decision needs a live session: its adapter was last heard 16 s ago.
    ASSERT_EQ(update("s1", approvalSession).status, 200);
    auto approval = only().pendingApproval;
    ASSERT_TRUE(approval);
    clock.advance(16);
    EXPECT_EQ(source->decideHeld(approval->requestID, true), ApprovalDecisionOutcome::unknownRequest);
    ASSERT_EQ(call("POST", "/a/v1/adapters/dev.example.bot/heartbeat", "", owner).status, 204);
    EXPECT_EQ(source->decideHeld(approval->requestID, true), ApprovalDecisionOutcome::delivered);

    // Not answered from the keypad: a question is shown without the means to answer it.
    source->setApproveAgents({});
    ASSERT_EQ(update("s2", questionSession).status, 200);
    auto shown = lastOutput().sessions[1].pendingQuestion;
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->requestID);
    EXPECT_FALSE(shown->digest);
}

TEST_F(AdapterEvents, ChangedRegistrationAnswersTheParkedPollAndClearsRequests) {
    ASSERT_EQ(update("s1", approvalSession).status, 200);
    auto pending = only().pendingApproval;
    ASSERT_TRUE(pending);
    auto parked = parkPoll("dev.example.bot", owner);
    auto version = registerBot("dev.example.bot", R"({"name":"Build Bot","version":"2","palette":{"baseHue":200},)"
                                                  R"("capabilities":["tap","approvals","questions"]})", owner);
    ASSERT_EQ(version.status, 200);
    EXPECT_EQ(lastOutput().adapters[0].access, ExternalAdapterAccess::allowed) << "a new version keeps the allow";
    EXPECT_TRUE(only().pendingApproval);

    auto renamed = registerBot("dev.example.bot", R"({"name":"Build Robot","palette":{"baseHue":200},)"
                                                  R"("capabilities":["tap","approvals","questions"]})", owner);
    ASSERT_EQ(renamed.status, 200);
    auto answered = parked.get();
    EXPECT_EQ(answered.status, 409);
    EXPECT_EQ(answered.body,
              R"({"error":{"code":"registration_changed","message":"registration changed; reconcile pending UI requests"}})");
    EXPECT_EQ(lastOutput().adapters[0].access, ExternalAdapterAccess::awaitingUser);
    EXPECT_FALSE(only().pendingApproval);
    EXPECT_EQ(source->decideHeld(pending->requestID, true), ApprovalDecisionOutcome::unknownRequest);
}

TEST_F(AdapterEvents, QueueHoldsAtMost128EventsWithoutSkippingNumbers) {
    ASSERT_EQ(update("s1", R"({"title":"T","activity":"thinking"})").status, 200);
    ASSERT_EQ(update("s2", approvalSession).status, 200);
    auto pending = lastOutput().sessions[1].pendingApproval;
    ASSERT_TRUE(pending);
    // 21 taps in one instant: the tap bucket holds 20.
    for (int i = 0; i < 21; ++i) EXPECT_TRUE(source->tap("dev.example.bot/local/s1")) << "the ordinary opening still runs";
    EXPECT_EQ(lastSequence(), "20");
    while (lastSequence() != "128") {
        clock.advance(2);  // 20 more taps' worth
        ASSERT_EQ(call("POST", "/a/v1/adapters/dev.example.bot/heartbeat", "", owner).status, 204);
        for (int i = 0; i < 20; ++i) source->tap("dev.example.bot/local/s1");
    }
    clock.advance(2);
    EXPECT_TRUE(source->tap("dev.example.bot/local/s1"));
    EXPECT_EQ(source->decideHeld(pending->requestID, true), ApprovalDecisionOutcome::unknownRequest) << "the queue is full";
    EXPECT_EQ(lastSequence(), "128");
    EXPECT_TRUE(lastOutput().sessions[1].pendingApproval) << "the request is still open";

    ASSERT_EQ(poll(R"({"after":128,"ack":1})").status, 200);
    EXPECT_EQ(source->decideHeld(pending->requestID, true), ApprovalDecisionOutcome::delivered);
    auto events = poll(R"({"after":128})");
    EXPECT_EQ(events.json().member("events")->arrayValue()->at(0).member("sequence")->numberValue(), 129) << events.body;
}

TEST_F(AdapterEvents, EventOnlyTapsNeverOpenTheSession) {
    auto quiet = registerBot("dev.example.quiet", R"({"name":"Quiet","palette":{"baseHue":20},"capabilities":["tap"],)"
                                                  R"("tapBehavior":"eventOnly"})");
    ASSERT_EQ(quiet.status, 201) << quiet.body;
    const std::string quietOwner =
        "X-Vazadar-Adapter-Token: " + std::string(*quiet.json().member("adapterToken")->stringValue()) + "\r\n";
    source->setAccess({AgentKind("dev.example.bot"), AgentKind("dev.example.quiet")}, {}, {});
    ASSERT_EQ(call("POST", "/a/v1/adapters/dev.example.quiet/sessions/q", R"({"title":"T","activity":"idle"})", quietOwner).status,
              200);
    for (int i = 0; i < 21; ++i) EXPECT_FALSE(source->tap("dev.example.quiet/local/q")) << "also when the bucket refuses";
    auto events = call("POST", "/a/v1/adapters/dev.example.quiet/events", R"({"after":0})", quietOwner);
    EXPECT_EQ(events.json().member("lastSequence")->numberValue(), 20);
}

TEST_F(AdapterEvents, AtMostFourParkedPolls) {
    std::vector<std::string> tokens{owner};
    for (int i = 1; i < 5; ++i) {
        auto reply =
            registerBot("dev.example.p" + std::to_string(i), R"({"name":"P","palette":{"baseHue":20},"capabilities":["tap"]})");
        ASSERT_EQ(reply.status, 201);
        tokens.push_back("X-Vazadar-Adapter-Token: " + std::string(*reply.json().member("adapterToken")->stringValue()) +
                         "\r\n");
    }
    auto idOf = [](int i) { return i == 0 ? std::string("dev.example.bot") : "dev.example.p" + std::to_string(i); };
    std::vector<std::future<Reply>> parked;
    for (int i = 0; i < 4; ++i) parked.push_back(parkPoll(idOf(i), tokens[i]));
    auto fifth = call("POST", "/a/v1/adapters/dev.example.p4/events", R"({"after":0,"waitSeconds":1})", tokens[4]);
    EXPECT_EQ(fifth.status, 503);
    EXPECT_EQ(fifth.body, R"({"error":{"code":"poll_limit","message":"too many waiting event polls"}})");
    EXPECT_EQ(retryAfterOf(fifth.raw), "1");
    EXPECT_EQ(call("POST", "/a/v1/adapters/dev.example.p4/events", R"({"after":0})", tokens[4]).status, 200)
        << "a poll that does not wait is answered";
    // Ending a registration answers its parked poll.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(call("DELETE", "/a/v1/adapters/" + idOf(i), "", tokens[i]).status, 204);
        EXPECT_EQ(parked[i].get().body, R"({"error":{"code":"adapter_not_registered","message":"registration ended"}})");
    }
    auto again = registerBot("dev.example.bot", R"({"name":"Build Bot","palette":{"baseHue":200},"capabilities":["tap"]})");
    ASSERT_EQ(again.status, 201);
    EXPECT_NE("X-Vazadar-Adapter-Token: " + std::string(*again.json().member("adapterToken")->stringValue()) + "\r\n", owner)
        << "a new registration gets a new adapter token";
}

}  // namespace
}  // namespace vazadar
