// Thread snapshots and patches from the desktop bus, decisions and question answers sent back,
// and the outcome each one ends with.
#include <fmt/format.h>

#include "tests/VazadarSessions/Sources/Codex/CodexDesktopBusTestSupport.hpp"

namespace vazadar::testing {
namespace {

using Source = CodexDesktopBusSource;

JSONValue response(const JSONValue& request, JSONValue result = JSONValue::Object{{"ok", true}}) {
    return JSONValue::Object{{"type", "response"},
                             {"requestId", *request.member("requestId")},
                             {"resultType", "success"},
                             {"result", std::move(result)}};
}

class DesktopBusMessages : public DesktopBusTest {
protected:
    void SetUp() override {
        make();
        connect({"T1"});
    }
    // Decides the thread's request and returns the message the owner received.
    std::optional<JSONValue> decide(const std::string& decision, OutcomeBox& box) {
        auto r = request("T1");
        if (!r) return std::nullopt;
        std::string identity = r->identity;
        onQueue([&] { source->decide("T1", identity, decision, box.completion()); });
        return bus->read();
    }
};

TEST_F(DesktopBusMessages, ASnapshotShowsItsRequestAndADecisionGoesToTheOwner) {
    cover("T1", 3, {commandApproval("T1", JSONValue(7))});
    auto r = request("T1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->toolName, "Bash");
    EXPECT_EQ(r->summary, "make test");
    EXPECT_TRUE(r->canDecide);
    EXPECT_TRUE(r->identity.starts_with("codex-desktop:" + onQueue([&] { return Access::generation(*source); }) + ":"));
    EXPECT_EQ(Source::pendingIsQuestion(last().states["T1"].requests), false);

    OutcomeBox box;
    auto sent = decide("accept", box);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->member("method")->stringValue(), "thread-follower-command-approval-decision");
    EXPECT_EQ(sent->member("targetClientId")->stringValue(), "owner");
    EXPECT_EQ(sent->member("sourceClientId")->stringValue(), "me");
    EXPECT_EQ(sent->member("version")->intValue(), 1);
    EXPECT_EQ(*sent->member("params"),
              JSONValue(JSONValue::Object{{"conversationId", "T1"}, {"requestId", 7}, {"decision", "accept"}}));
    EXPECT_EQ(sent->member("params")->member("requestId")->kind(), JSONValue::Kind::number);
    EXPECT_FALSE(request("T1")->canDecide);

    bus->send(response(*sent));
    bus->send(snapshotMessage("T1", "owner", 4, {}));
    ASSERT_TRUE(bus->barrier());
    EXPECT_EQ(*box.values, std::vector<Outcome>{Outcome::delivered});
}

TEST_F(DesktopBusMessages, DecisionOutcomesFollowAcknowledgementRemovalAndDeadline) {
    struct Case {
        const char* name;
        JSONValue result;  // null: no response
        bool removed;
        std::vector<Outcome> expected;
    };
    const std::vector<Case> cases = {
        {"acknowledged and removed", JSONValue::Object{{"ok", true}}, true, {Outcome::delivered}},
        {"acknowledged, still present at the deadline", JSONValue::Object{{"ok", true}}, false, {Outcome::sent}},
        {"never acknowledged", JSONValue(), false, {Outcome::failed}},
        {"ok given as a number", JSONValue::Object{{"ok", 1}}, false, {Outcome::failed}},
    };
    int64_t revision = 10;
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cover("T1", ++revision, {commandApproval("T1", JSONValue(++id))});
        OutcomeBox box;
        auto sent = decide("accept", box);
        ASSERT_TRUE(sent);
        if (!c.result.isNull()) bus->send(response(*sent, c.result));
        if (c.removed) bus->send(snapshotMessage("T1", "owner", ++revision, {}));
        ASSERT_TRUE(bus->barrier());
        advance(5.5);
        tick();
        EXPECT_EQ(*box.values, c.expected);
        // A failure follows the thread again; answer with a fresh snapshot.
        if (onQueue([&] { return Access::isAwaiting(*source, "T1"); })) {
            ASSERT_TRUE(bus->readUntil("thread-stream-following-changed"));
        }
    }
}

TEST_F(DesktopBusMessages, DecisionsTheRequestDoesNotAllowAreRefusedAndNothingIsSent) {
    JSONValue::Object offered = *commandApproval("T1", JSONValue("r1")).objectValue();
    JSONValue::Object params = *offered["params"].objectValue();
    params["availableDecisions"] = JSONValue::Array{JSONValue("accept"), JSONValue("acceptForSession")};
    offered["params"] = JSONValue(params);
    cover("T1", 1, {JSONValue(offered)});
    for (const char* decision : {"decline", "acceptForSession", "approve"}) {
        SCOPED_TRACE(decision);
        OutcomeBox box;
        onQueue([&] { source->decide("T1", request("T1")->identity, decision, box.completion()); });
        EXPECT_EQ(*box.values, std::vector<Outcome>{Outcome::refused});
    }
    std::vector<JSONValue> before;
    ASSERT_TRUE(bus->barrier(&before));
    EXPECT_TRUE(before.empty());
}

TEST_F(DesktopBusMessages, ARequestIsDecidedOnceEvenAfterAReconnect) {
    cover("T1", 1, {commandApproval("T1", JSONValue("r1"))});
    OutcomeBox first;
    ASSERT_TRUE(decide("accept", first));
    bus->closeClient();
    ASSERT_TRUE(waitOutput([](const auto& o) { return !o.connected; }));
    EXPECT_EQ(*first.values, std::vector<Outcome>{Outcome::failed});
    advance(1);
    tick();
    ASSERT_TRUE(bus->accept());
    ASSERT_TRUE(bus->initialize("me"));
    ASSERT_TRUE(bus->readUntil("thread-stream-following-changed"));
    cover("T1", 2, {commandApproval("T1", JSONValue("r1"))});
    EXPECT_FALSE(request("T1")->canDecide);
    OutcomeBox second;
    onQueue([&] { source->decide("T1", request("T1")->identity, "accept", second.completion()); });
    EXPECT_EQ(*second.values, std::vector<Outcome>{Outcome::refused});
}

TEST_F(DesktopBusMessages, IdentitiesAreKeptWhileTheContentStaysTheSame) {
    cover("T1", 1, {commandApproval("T1", JSONValue(1))});
    auto firstSeen = *request("T1");
    cover("T1", 2, {commandApproval("T1", JSONValue(1))});
    EXPECT_EQ(request("T1")->identity, firstSeen.identity);
    cover("T1", 3, {commandApproval("T1", JSONValue(1), "make other")});
    EXPECT_NE(request("T1")->identity, firstSeen.identity);
    EXPECT_EQ(request("T1")->requestedAt, firstSeen.requestedAt);
}

TEST_F(DesktopBusMessages, StateChangesAreCheckedInOrder) {
    cover("T1", 5, {});
    struct Case {
        const char* name;
        JSONValue message;
        bool applied;
    };
    auto status = [](int64_t revision, const char* text) {
        return patchesMessage("T1", "owner", revision,
                              {JSONValue(JSONValue::Object{{"path", JSONValue::Array{JSONValue("threadRuntimeStatus")}},
                                                           {"value", text}})});
    };
    const std::vector<Case> cases = {
        {"older revision is ignored", status(5, "old"), false},
        {"next revision is applied", status(6, "running"), true},
        {"a status path with a second element is skipped", patchesMessage("T1", "owner", 7, {JSONValue(JSONValue::Object{
                                                               {"path", JSONValue::Array{JSONValue("threadRuntimeStatus"), JSONValue(0)}},
                                                               {"value", "skipped"}})}),
         false},
    };
    std::string expected = "idle";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bus->send(c.message);
        ASSERT_TRUE(bus->barrier());
        if (c.applied) expected = *c.message.member("params")->member("change")->member("patches")->element(0)->member("value")->stringValue();
        EXPECT_EQ(last().states["T1"].runtimeStatus, expected);
    }
    // A gap in revisions empties the thread and follows it again.
    bus->send(status(9, "gap"));
    auto following = bus->readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(following->member("params")->member("following")->boolValue(), true);
    EXPECT_EQ(last().states["T1"].runtimeStatus, std::nullopt);
}

TEST_F(DesktopBusMessages, SnapshotsFromAnotherOwnerAreAcceptedOnlyWhileAwaited) {
    cover("T1", 7, {commandApproval("T1", JSONValue(1))});
    bus->send(snapshotMessage("T1", "other", 8, {}));
    auto following = bus->readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_TRUE(last().states["T1"].requests.empty());
    // Now awaited: the other owner's snapshot is taken and names the new owner.
    cover("T1", 2, {commandApproval("T1", JSONValue(2))}, "other");
    EXPECT_EQ(std::get<int64_t>(request("T1")->nativeID.value), 2);
}

TEST_F(DesktopBusMessages, MalformedSnapshotsExpireTheThread) {
    JSONValue::Array many;
    for (int i = 0; i < 33; ++i) many.push_back(commandApproval("T1", JSONValue(i)));
    JSONValue::Array duplicates{commandApproval("T1", JSONValue(1)), commandApproval("T1", JSONValue(1))};
    JSONValue::Array foreign{commandApproval("T2", JSONValue(1))};
    for (const auto& requests : {many, duplicates, foreign}) {
        bus->send(snapshotMessage("T1", "owner", 1, requests));
        std::vector<JSONValue> sent;
        ASSERT_TRUE(bus->barrier(&sent));
        EXPECT_TRUE(onQueue([&] { return Access::isExpired(*source, "T1"); }));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].member("params")->member("following")->boolValue(), false);
        advance(5);
        source->updateTargets({{"T1", "local", Date(1)}});
        tick();
        auto follow = bus->readUntil("thread-stream-following-changed");
        ASSERT_TRUE(follow);
        EXPECT_EQ(follow->member("params")->member("following")->boolValue(), true);
        source->updateTargets({{"T1", "local", std::nullopt}});
    }
}

TEST_F(DesktopBusMessages, AFrameNestedTooDeepIsUnreadableAndExpiresEveryTarget) {
    source->updateTargets({{"T1", "local", std::nullopt}, {"T2", "local", std::nullopt}});
    ASSERT_TRUE(bus->readUntil("thread-stream-following-changed"));
    cover("T1", 1, {});
    cover("T2", 1, {});
    std::string deep = R"({"type":"broadcast","method":"thread-stream-state-changed","version":11,)"
                       R"("params":{"conversationId":"T1","hostId":"local","change":)" +
                       std::string(70, '[') + std::string(70, ']') + "}}";
    bus->writeRaw(FakeDesktopBus::frame(deep));
    ASSERT_TRUE(bus->barrier());
    EXPECT_TRUE(onQueue([&] { return Access::isExpired(*source, "T1") && Access::isExpired(*source, "T2"); }));
    EXPECT_TRUE(bus->connected());
}

TEST_F(DesktopBusMessages, AnOwnerLeavingFailsItsDecisionsAndResynchronisesItsThreads) {
    cover("T1", 1, {commandApproval("T1", JSONValue(1))});
    OutcomeBox box;
    ASSERT_TRUE(decide("accept", box));
    bus->send(JSONValue::Object{{"type", "broadcast"},
                                {"method", "client-status-changed"},
                                {"version", 0},
                                {"sourceClientId", "owner"},
                                {"params", JSONValue::Object{{"clientId", "owner"}, {"status", "disconnected"}}}});
    ASSERT_TRUE(bus->readUntil("thread-stream-following-changed"));
    EXPECT_EQ(*box.values, std::vector<Outcome>{Outcome::failed});
    // A state change from the departed owner only resynchronises.
    bus->send(snapshotMessage("T1", "owner", 2, {commandApproval("T1", JSONValue(1))}));
    ASSERT_TRUE(bus->barrier());
    EXPECT_TRUE(last().states["T1"].requests.empty());
}

TEST_F(DesktopBusMessages, DiscoveryRequestsAreAnsweredOrSwitchTheSourceOff) {
    std::string longest(256, 'r');
    bus->send(JSONValue::Object{{"type", "client-discovery-request"}, {"requestId", longest}});
    auto answer = bus->read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->member("requestId")->stringValue(), longest);
    EXPECT_EQ(answer->objectValue()->size(), 3u);
    bus->send(JSONValue::Object{{"type", "client-discovery-request"}, {"requestId", std::string(257, 'r')}});
    EXPECT_TRUE(bus->waitClosed());
    EXPECT_TRUE(Access::disabled(*source));
}

TEST_F(DesktopBusMessages, AQuestionIsAnsweredAndSettlesDelivered) {
    cover("T1", 1, {userInputRequest("T1", JSONValue("q-7"))});
    auto r = *request("T1");
    ASSERT_TRUE(r.questionAnswer);
    EXPECT_TRUE(r.canAnswerQuestion);
    EXPECT_EQ(r.toolName, "Question");
    EXPECT_EQ(Source::pendingIsQuestion(last().states["T1"].requests), true);

    OutcomeBox refused;
    onQueue([&] { source->submitUserInput("T1", r.identity, "other-digest", {{1}}, refused.completion()); });
    EXPECT_EQ(*refused.values, std::vector<Outcome>{Outcome::refused});

    OutcomeBox box;
    onQueue([&] { source->submitUserInput("T1", r.identity, r.questionAnswer->digest, {{1}}, box.completion()); });
    auto sent = bus->read();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->member("method")->stringValue(), "thread-follower-submit-user-input");
    EXPECT_EQ(sent->member("targetClientId")->stringValue(), "owner");
    auto expected = JSONValue::Object{
        {"conversationId", "T1"},
        {"requestId", "q-7"},
        {"response", JSONValue::Object{{"answers", JSONValue::Object{{"q1", JSONValue::Object{{"answers", JSONValue::Array{JSONValue("Right")}}}}}}}}};
    EXPECT_EQ(*sent->member("params"), JSONValue(expected));
    EXPECT_FALSE(request("T1")->canAnswerQuestion);

    // The answer recorded in the thread's turns names the question as answered.
    JSONValue::Object state{{"turns", JSONValue::Array{JSONValue(JSONValue::Object{
                                          {"items", JSONValue::Array{JSONValue(JSONValue::Object{
                                                        {"type", "userInputResponse"},
                                                        {"requestId", "q-7"},
                                                        {"turnId", "turn-2"},
                                                        {"complete", true},
                                                        {"answers", JSONValue::Object{{"q1", JSONValue::Array{JSONValue("Right")}}}}})}}})}}};
    bus->send(snapshotMessage("T1", "owner", 2, {}, state));
    bus->send(response(*sent));
    ASSERT_TRUE(bus->barrier());
    EXPECT_EQ(*box.values, std::vector<Outcome>{Outcome::delivered});
    EXPECT_EQ(last().answeredQuestionIDs, std::vector<std::string>{r.identity});

    // A second answer to the same request is refused, also when the owner states it again.
    cover("T1", 3, {userInputRequest("T1", JSONValue("q-7"))});
    EXPECT_FALSE(request("T1")->canAnswerQuestion);
}

TEST_F(DesktopBusMessages, AnUnacknowledgedAnswerFailsAndBlocksTheThreadUntilANewSnapshot) {
    cover("T1", 1, {userInputRequest("T1", JSONValue(9))});
    auto r = *request("T1");
    OutcomeBox box;
    onQueue([&] { source->submitUserInput("T1", r.identity, r.questionAnswer->digest, {{0}}, box.completion()); });
    ASSERT_TRUE(bus->read());
    advance(5.5);
    tick();
    EXPECT_EQ(*box.values, std::vector<Outcome>{Outcome::failed});
    ASSERT_TRUE(bus->readUntil("thread-stream-following-changed"));
}

TEST_F(DesktopBusMessages, RemovingATargetUnfollowsItAndFailsItsDecisions) {
    cover("T1", 1, {commandApproval("T1", JSONValue(1))});
    OutcomeBox box;
    ASSERT_TRUE(decide("accept", box));
    source->updateTargets({});
    auto following = bus->readUntil("thread-stream-following-changed");
    ASSERT_TRUE(following);
    EXPECT_EQ(following->member("params")->member("following")->boolValue(), false);
    EXPECT_TRUE(last().states.empty());
    EXPECT_EQ(*box.values, std::vector<Outcome>{Outcome::failed});
}

TEST(DesktopBusTargets, TargetListsAreCappedAndConflictsDropped) {
    TempFolder home{"cdt"};
    FakeDesktopBus bus(home.path());
    struct Case {
        const char* name;
        std::vector<CodexDesktopBusSource::ThreadTarget> targets;
        int maxThreads;
        size_t followed;
    };
    std::vector<CodexDesktopBusSource::ThreadTarget> many;
    for (int i = 0; i < 200; ++i) many.push_back({fmt::format("T{}", i), "local", std::nullopt});
    const std::vector<Case> cases = {
        {"same id twice on one host", {{"A", "local", {}}, {"A", "local", {}}}, 96, 1},
        {"same id on two hosts", {{"A", "local", {}}, {"A", "remote-ssh-discovered:x", {}}, {"B", "local", {}}}, 96, 1},
        {"id of 257 bytes", {{std::string(257, 'a'), "local", {}}, {std::string(256, 'b'), "local", {}}}, 96, 1},
        {"200 with the default cap", many, 96, 96},
        {"cap 0 follows one", many, 0, 1},
        {"cap 500 follows 128", many, 500, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodexDesktopBusSource::Options options;
        options.socket = bus.socketPath();
        options.automaticallyPoll = false;
        options.maxThreads = c.maxThreads;
        auto source = CodexDesktopBusSource::create(options, {}, {});
        source->start();
        source->updateTargets(c.targets);
        source->queue()->sync([&] { source->tick(); });
        ASSERT_TRUE(bus.accept());
        ASSERT_TRUE(bus.initialize());
        std::vector<JSONValue> sent;
        ASSERT_TRUE(bus.barrier(&sent));
        EXPECT_EQ(sent.size(), c.followed);
        source->queue()->sync([&] { source->stop(); });
    }
}

}  // namespace
}  // namespace vazadar::testing
