#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"
#include "tests/VazadarSessions/Sources/KimiCode/FakeKimiServer.hpp"
#include "tests/VazadarSessions/Sources/KimiCode/KimiCodeHome.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeKimiServer;
using testing::KimiCodeHome;
using testing::ManualClock;
using testing::waitFor;
using testing::writeFile;
using testing::appendFile;

const std::string sessionID = "session_0f8fad5b-d9cb-469f-a165-70867728950e";

class KimiCodeSourceTest : public ::testing::Test {
protected:
    void start(KimiCodeSource::Options options) {
        source = KimiCodeSource::create(std::move(options), [this](const KimiCodeSource::Output& output) {
            std::lock_guard guard(lock);
            outputs.push_back(output);
        });
        source->start();
    }
    KimiCodeSource::Options options(bool realClock = false) {
        KimiCodeSource::Options o(home.root());
        o.pollInterval = 0.02;
        o.serverSessionsInterval = 0.05;
        o.serverSnapshotInterval = 0.05;
        o.clientTiming.requestTimeout = 2;
        if (!realClock) o.now = clock.reader();
        return o;
    }
    std::optional<KimiCodeSource::Output> last() {
        std::lock_guard guard(lock);
        if (outputs.empty()) return std::nullopt;
        return outputs.back();
    }
    size_t outputCount() {
        std::lock_guard guard(lock);
        return outputs.size();
    }
    std::optional<SessionSnapshot> session(const std::string& id) {
        auto output = last();
        if (!output) return std::nullopt;
        for (const auto& s : output->sessions)
            if (s.id == id) return s;
        return std::nullopt;
    }
    bool waitSession(const std::string& id, const std::function<bool(const SessionSnapshot&)>& predicate) {
        return waitFor([&] {
            auto s = session(id);
            return s && predicate(*s);
        });
    }
    // A marker job: everything queued on the source before it has run.
    void settle() { source->queue().sync([] {}); }
    HookEvent hook(const std::string& name, const std::string& id, const std::string& payload = "{}") {
        HookEvent e;
        e.name = HookEventName(name);
        e.sessionID = id;
        e.host = "local";
        e.agent = AgentKind::kimiCode;
        e.receivedAt = clock.now();
        e.payload = *JSONValue::decode(payload);
        return e;
    }
    void TearDown() override {
        if (source) source->stop();
    }

    KimiCodeHome home;
    ManualClock clock{Date::fromUnix(1700000100)};
    std::mutex lock;
    std::vector<KimiCodeSource::Output> outputs;
    std::shared_ptr<KimiCodeSource> source;
};

TEST_F(KimiCodeSourceTest, SessionsFromFilesNewestFirstWithinTheCount) {
    std::string index;
    for (int i = 0; i < 9; ++i) {
        std::string id = "s" + std::to_string(i);
        index += home.indexLine(id);
        home.writeState(id, 1700000000000 + i * 1000, R"(,"title":"T)" + std::to_string(i) + "\"");
    }
    home.writeIndex(index + home.indexLine("live"));
    home.writeState("live", 1600000000000);
    writeFile(home.wire("live"), KimiCodeHome::event(R"({"type":"agent.turn.started"})", 1700000099000));
    start(options());
    ASSERT_TRUE(waitFor([&] { return last().has_value(); }));
    auto output = *last();
    ASSERT_EQ(output.sessions.size(), 9u);
    EXPECT_EQ(output.sessions[0].id, "live");
    EXPECT_EQ(output.sessions[1].id, "s8");
    EXPECT_EQ(output.sessions.back().id, "s1");
    EXPECT_EQ(output.sessions[0].activity, SessionActivity::thinking);
    EXPECT_EQ(output.sessions[1].entrypoint, "kimi-code");
    EXPECT_EQ(output.sessions[1].uid(), "kimi-code/local/s8");
    EXPECT_EQ(output.sidebarTitles.at("s8"), "T8");
    EXPECT_FALSE(output.sidebarTitles.contains("live"));
}

TEST_F(KimiCodeSourceTest, AppendedWireLinesAndHooksChangeTheActivity) {
    home.writeIndex(home.indexLine("s1"));
    home.writeState("s1", 1700000000000);
    writeFile(home.wire("s1"), KimiCodeHome::event(R"({"type":"agent.turn.started"})", 1700000099000));
    start(options());
    ASSERT_TRUE(waitSession("s1", [](const auto& s) { return s.activity == SessionActivity::thinking; }));

    appendFile(home.wire("s1"), KimiCodeHome::event(R"({"type":"tool.call","toolCallId":"c1","name":"Bash"})", 1700000100000));
    ASSERT_TRUE(waitSession("s1", [](const auto& s) { return s.activity == SessionActivity::tool && s.toolLabel == "Bash"; }));

    // An unterminated line is not read yet.
    appendFile(home.wire("s1"), R"({"type":"context.append_loop_event","timestamp":1700000100000,"event":{"type":"prompt.completed"}})");
    settle();
    source->receiveHookEvent(hook("PermissionRequest", "s1", R"({"tool_name":"AskUserQuestion","model":"k2"})"));
    ASSERT_TRUE(waitSession("s1", [](const auto& s) {
        return s.activity == SessionActivity::waitingQuestion && s.model == "k2" && s.receivesHooks;
    }));

    appendFile(home.wire("s1"), "\n");
    source->receiveHookEvent(hook("Stop", "s1"));
    ASSERT_TRUE(waitSession("s1", [](const auto& s) { return s.activity == SessionActivity::done; }));
    source->acknowledge("s1");
    ASSERT_TRUE(waitSession("s1", [](const auto& s) { return s.activity == SessionActivity::idle; }));

    // An older hook event is dropped without a publish.
    size_t before = outputCount();
    HookEvent old = hook("UserPromptSubmit", "s1");
    old.receivedAt = clock.now().addingTimeInterval(-5);
    source->receiveHookEvent(old);
    settle();
    EXPECT_EQ(outputCount(), before);

    clock.advance(31);
    source->receiveHookEvent(hook("PostToolUseFailure", "s1"));
    ASSERT_TRUE(waitSession("s1", [](const auto& s) {
        return s.activity == SessionActivity::error && s.statusDetail == "Kimi Code execution failed";
    }));
}

TEST_F(KimiCodeSourceTest, UnreadableFilesKeepTheirRowsOffline) {
    home.writeIndex(home.indexLine("s1") + home.indexLine("s2"));
    home.writeState("s1", 1700000000000);
    home.writeState("s2", 1700000000000);
    start(options());
    ASSERT_TRUE(waitSession("s2", [](const auto& s) { return s.activity != SessionActivity::offline; }));
    writeFile(home.sessionDir("s2") / "state.json", "{broken");
    ASSERT_TRUE(waitSession("s2", [](const auto& s) { return s.activity == SessionActivity::offline; }));
    EXPECT_NE(session("s1")->activity, SessionActivity::offline);
    home.writeIndex("{broken\n");
    ASSERT_TRUE(waitSession("s1", [](const auto& s) { return s.activity == SessionActivity::offline; }));
    // Hook states of unknown sessions stay bounded while the home cannot be read.
    for (size_t i = 0; i < KimiCodeSource::maxHookStates + 50; ++i) source->receiveHookEvent(hook("SessionStart", "x" + std::to_string(i)));
    settle();
    EXPECT_EQ(session("s1")->activity, SessionActivity::offline);
}

TEST_F(KimiCodeSourceTest, DefaultHomeFollowsTheEnvironment) {
    EXPECT_EQ(KimiCodeSource::Options::homeFromEnvironment("/opt/kimi", "/home/u"), "/opt/kimi");
    EXPECT_EQ(KimiCodeSource::Options::homeFromEnvironment("rel", "/home/u"), "/home/u/.kimi-code");
    EXPECT_EQ(KimiCodeSource::Options::homeFromEnvironment("", "/home/u"), "/home/u/.kimi-code");
    EXPECT_EQ(KimiCodeSource::Options::homeFromEnvironment(nullptr, "/home/u"), "/home/u/.kimi-code");
    std::string tooLong = "/" + std::string(4096, 'a');
    EXPECT_EQ(KimiCodeSource::Options::homeFromEnvironment(tooLong.c_str(), "/home/u"), "/home/u/.kimi-code");
}

std::string approvalBody(const std::string& id, int64_t createdMs) {
    return R"({"code":0,"data":{"pending_approvals":[{"approval_id":")" + id + R"(","session_id":")" + sessionID +
           R"(","agent_id":"main","tool_call_id":"c1","tool_name":"Bash","action":"run","tool_input_display":{"command":"make"},"created_at":)" +
           std::to_string(createdMs) + "}]}}";
}

std::string questionBody(int64_t createdMs) {
    return R"({"code":0,"data":{"pending_questions":[{"question_id":"q1","session_id":")" + sessionID +
           R"(","created_at":)" + std::to_string(createdMs) +
           R"(,"questions":[{"id":"i1","question":"Which?","options":[{"id":"o1","label":"A"},{"id":"o2","label":"B"}]}]}]}})";
}

class KimiCodeSourceServerTest : public KimiCodeSourceTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        server = std::make_unique<FakeKimiServer>(GetParam());
        home.writeIndex(home.indexLine(sessionID));
        home.writeState(sessionID, nowMs());
        server->setSessions(R"({"code":0,"data":{"items":[{"id":")" + sessionID + R"(","title":"From server","status":"RUNNING"}]}})");
        server->announce(home.root());
    }
    static int64_t nowMs() { return static_cast<int64_t>(Date::now().timeIntervalSince1970() * 1000); }
    std::unique_ptr<FakeKimiServer> server;
};

TEST_P(KimiCodeSourceServerTest, AnApprovalIsConfirmedPostedAndDelivered) {
    server->setSnapshot(sessionID, approvalBody("a1", nowMs()));
    server->setPostReply(200, R"({"code":0,"data":{"outcome":"approved"}})");
    start(options(true));
    ASSERT_TRUE(waitSession(sessionID, [](const auto& s) { return s.pendingApproval.has_value(); }));
    auto shown = *session(sessionID);
    EXPECT_EQ(shown.activity, SessionActivity::waitingPermission);
    EXPECT_EQ(shown.pendingApproval->commandSummary, "make");
    EXPECT_EQ(last()->sidebarTitles.at(sessionID), "From server");
    EXPECT_EQ(source->queue().sync([&] { return source->serverStatus(); }), KimiServerStatus::runningCompatible);
    ASSERT_TRUE(waitFor([&] { return !server->subscribeMessages().empty(); }));
    EXPECT_NE(server->subscribeMessages()[0].find(sessionID), std::string::npos);

    std::promise<ApprovalDecisionOutcome> decided;
    source->decideApproval(*shown.pendingApproval, true, [&](ApprovalDecisionOutcome o) { decided.set_value(o); });
    EXPECT_EQ(decided.get_future().get(), ApprovalDecisionOutcome::delivered);
    ASSERT_EQ(server->posts().size(), 1u);
    EXPECT_EQ(server->posts()[0].path, "/api/v1/sessions/" + sessionID + "/interactions/a1");
    EXPECT_EQ(server->posts()[0].body, R"({"decision":"approved","kind":"approval"})");
    EXPECT_EQ(server->posts()[0].authorization, "Bearer " + server->token());

    // The same request again is refused before any network step.
    std::promise<ApprovalDecisionOutcome> again;
    source->decideApproval(*shown.pendingApproval, true, [&](ApprovalDecisionOutcome o) { again.set_value(o); });
    EXPECT_EQ(again.get_future().get(), ApprovalDecisionOutcome::unknownRequest);
    EXPECT_EQ(server->posts().size(), 1u);
}

TEST_P(KimiCodeSourceServerTest, AQuestionIsAnsweredAndStaleDigestsRefused) {
    server->setSnapshot(sessionID, questionBody(nowMs()));
    server->setPostReply(200, R"({"code":0,"data":{"outcome":"answered"}})");
    start(options(true));
    ASSERT_TRUE(waitSession(sessionID, [](const auto& s) { return s.pendingQuestion.has_value(); }));
    auto question = *session(sessionID)->pendingQuestion;

    std::promise<QuestionAnswerOutcome> stale;
    source->answerQuestion(*question.requestID, "other", {{0}}, [&](QuestionAnswerOutcome o) { stale.set_value(o); });
    EXPECT_EQ(stale.get_future().get(), QuestionAnswerOutcome::stale);
    // The first try was remembered, so this request id stays refused.
    std::promise<QuestionAnswerOutcome> repeated;
    source->answerQuestion(*question.requestID, *question.digest, {{1}}, [&](QuestionAnswerOutcome o) { repeated.set_value(o); });
    EXPECT_EQ(repeated.get_future().get(), QuestionAnswerOutcome::unknownRequest);
    EXPECT_TRUE(server->posts().empty());
}

TEST_P(KimiCodeSourceServerTest, AQuestionAnswerIsDelivered) {
    server->setSnapshot(sessionID, questionBody(nowMs()));
    server->setPostReply(200, R"({"code":0,"data":{"outcome":"answered"}})");
    start(options(true));
    ASSERT_TRUE(waitSession(sessionID, [](const auto& s) { return s.pendingQuestion.has_value(); }));
    auto question = *session(sessionID)->pendingQuestion;
    std::promise<QuestionAnswerOutcome> answered;
    source->answerQuestion(*question.requestID, *question.digest, {{1}}, [&](QuestionAnswerOutcome o) { answered.set_value(o); });
    EXPECT_EQ(answered.get_future().get(), QuestionAnswerOutcome::delivered);
    ASSERT_EQ(server->posts().size(), 1u);
    EXPECT_EQ(server->posts()[0].body,
              R"({"answers":{"i1":{"kind":"single","option_id":"o2"}},"kind":"question","method":"number_key"})");
}

TEST_P(KimiCodeSourceServerTest, EndedFramesAndDropsClearOnlyThisServersItems) {
    server->setSnapshot(sessionID, approvalBody("a1", nowMs()));
    start(options(true));
    ASSERT_TRUE(waitSession(sessionID, [](const auto& s) { return s.pendingApproval.has_value(); }));
    auto first = *session(sessionID)->pendingApproval;
    ASSERT_TRUE(waitFor([&] { return server->openSockets() > 0; }));

    server->push(R"({"type":"interaction","session_id":")" + sessionID + R"(","interaction_id":"other","status":"ended"})");
    server->push(R"({"type":"ping","payload":{"nonce":"n-1"}})");
    ASSERT_TRUE(waitFor([&] { return !server->pongs().empty(); }));
    EXPECT_TRUE(session(sessionID)->pendingApproval.has_value());

    // A drop advances the generation: the request shown before is refused.
    server->closeSockets(1011, "restart");
    ASSERT_TRUE(waitSession(sessionID, [&](const auto& s) {
        return s.pendingApproval && s.pendingApproval->requestID != first.requestID;
    }));
    std::promise<ApprovalDecisionOutcome> refused;
    source->decideApproval(first, true, [&](ApprovalDecisionOutcome o) { refused.set_value(o); });
    EXPECT_EQ(refused.get_future().get(), ApprovalDecisionOutcome::unknownRequest);

    server->setSnapshot(sessionID, R"({"code":0,"data":{"pending_approvals":[]}})");
    server->push(R"({"type":"interaction","session_id":")" + sessionID + R"(","interaction_id":"a1","status":"ended"})");
    ASSERT_TRUE(waitSession(sessionID, [](const auto& s) { return !s.pendingApproval && s.activity != SessionActivity::waitingPermission; }));
}

TEST_P(KimiCodeSourceServerTest, ARejectedTokenStopsTheClientAndRereadsTheToken) {
    writeFile(home.root() / "server.token", "not-the-token",
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::atomic<int> rereads{0};
    auto o = options(true);
    o.onTokenReread = [&] { ++rereads; };
    start(std::move(o));
    ASSERT_TRUE(waitFor([&] { return rereads.load() > 0; }));
    EXPECT_GT(server->unauthorizedRequests(), 0);
    settle();
    EXPECT_FALSE(session(sessionID)->pendingApproval.has_value());
}

TEST_P(KimiCodeSourceServerTest, TwoServersClaimingASessionOfferNoRequest) {
    FakeKimiServer second(GetParam());
    second.setSessions(R"({"code":0,"data":{"items":[{"id":")" + sessionID + R"(","status":"running"}]}})");
    second.setSnapshot(sessionID, approvalBody("a2", nowMs()));
    second.announce(home.root(), "srv-2");
    writeFile(home.root() / "server.token", server->token() + "\n",
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    server->setSnapshot(sessionID, approvalBody("a1", nowMs()));
    start(options(true));
    ASSERT_TRUE(waitFor([&] { return server->snapshotRequests(sessionID) > 0 && second.snapshotRequests(sessionID) > 0; }));
    ASSERT_TRUE(waitSession(sessionID, [](const auto& s) {
        return s.activity == SessionActivity::waitingPermission && !s.pendingApproval.has_value();
    }));
}

TEST_P(KimiCodeSourceServerTest, AServerOnlySessionIsShownByItsServerTitle) {
    const std::string remoteOnly = "session_11111111-2222-3333-4444-555555555555";
    server->setSessions(R"({"code":0,"data":{"items":[{"id":")" + remoteOnly +
                        R"(","title":"  Web session \n","status":"running","metadata":{"cwd":"/srv"}}]}})");
    std::string body = approvalBody("a9", nowMs());
    for (size_t at; (at = body.find(sessionID)) != std::string::npos;) body.replace(at, sessionID.size(), remoteOnly);
    server->setSnapshot(remoteOnly, body);
    start(options(true));
    ASSERT_TRUE(waitSession(remoteOnly, [](const auto& s) { return s.pendingApproval.has_value(); }));
    auto shown = *session(remoteOnly);
    EXPECT_EQ(shown.title, "Web session");
    EXPECT_EQ(shown.cwd, "/srv");
    EXPECT_EQ(shown.activity, SessionActivity::waitingPermission);
    EXPECT_FALSE(shown.receivesHooks);
    EXPECT_EQ(last()->sessions.back().id, remoteOnly);

    // When the server goes, so do its requests.
    std::filesystem::remove(home.root() / "server" / "instances" / "srv-1.json");
    ASSERT_TRUE(waitFor([&] { return last() && !session(remoteOnly).has_value(); }));
    EXPECT_EQ(source->queue().sync([&] { return source->serverStatus(); }), KimiServerStatus::noServer);
}

INSTANTIATE_TEST_SUITE_P(Loopback, KimiCodeSourceServerTest, ::testing::Values("127.0.0.1", "::1"));

TEST_F(KimiCodeSourceTest, ServerDiscoveryRefusesForeignOrLooseFiles) {
    FakeKimiServer server;
    server.announce(home.root());
    KimiCodeServerManager manager(home.root(), [] { return Date::now(); });
    ASSERT_EQ(manager.discoverInstances().size(), 1u);
    EXPECT_EQ(manager.readToken(), server.token());

    writeFile(home.root() / "server.token", "secret", std::filesystem::perms::owner_all | std::filesystem::perms::group_write);
    EXPECT_FALSE(manager.readToken());
    writeFile(home.root() / "server.token", std::string(4097, 't'), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(manager.readToken());
    std::filesystem::remove(home.root() / "server.token");
    writeFile(home.root() / "real.token", "secret", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(home.root() / "real.token", home.root() / "server.token");
    EXPECT_FALSE(manager.readToken());

    // A stale heartbeat, and a port nobody in this process listens on.
    KimiCodeServerManager later(home.root(), [] { return Date::now().addingTimeInterval(31); });
    EXPECT_TRUE(later.discoverInstances().empty());
    auto record = testing::readFile(home.root() / "server" / "instances" / "srv-1.json");
    auto at = record.find("\"port\":");
    record.replace(at, record.find(',', at) - at, "\"port\":1");
    writeFile(home.root() / "server" / "instances" / "srv-1.json", record);
    EXPECT_TRUE(manager.discoverInstances().empty());
}

}  // namespace
}  // namespace vazadar
