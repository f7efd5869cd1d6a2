#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Pane/PaneEndpointServer.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::HookSocketClient;
using testing::bodyOf;
using testing::statusOf;

const std::string token(64, 'a');
const std::string auth = "Authorization: Bearer " + token + "\r\n";

std::string get(const std::string& target, const std::string& headers = auth) {
    return "GET " + target + " HTTP/1.1\r\nHost: pane\r\n" + headers + "\r\n";
}

std::string post(const std::string& target, const std::string& body, const std::string& headers = auth) {
    return "POST " + target + " HTTP/1.1\r\nHost: pane\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

PaneFrame gridFrame(const std::string& salt = "") {
    PaneFrame frame;
    frame.epochKey = "map#keypad";
    for (int64_t key = 0; key < 9; ++key) frame.tiles[key] = PaneTileData{"tile" + std::to_string(key) + salt, 384, 208};
    return frame;
}

PaneHostFlags ready() {
    PaneHostFlags flags;
    flags.hostState = "ready";
    return flags;
}

class PaneEndpointServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer({}); }
    // The server's queue writes the reports: it stops before they go.
    void TearDown() override {
        if (server) server->stop();
        server.reset();
    }

    void startServer(PaneEndpointOptions options) {
        options.clock = [this] { return clock.load(); };
        options.sweepInterval = 0.01;
        options.inputReplyTimeout = inputTimeout;
        server = PaneEndpointServer::create(std::move(options));
        server->setOnDemandModeChange([this](int64_t count, PaneDemandMode mode, PaneFormFactorValue form) {
            std::lock_guard lock(mutex);
            reports.push_back({count, mode, form});
        });
        ASSERT_TRUE(server->start(socketPath(), discoveryPath(), token));
    }

    std::string socketPath() const { return (temp / "pane.sock").string(); }
    std::filesystem::path discoveryPath() const { return temp / "pane-endpoint.json"; }
    HookSocketClient client() const { return HookSocketClient::unixSocket(socketPath()); }

    std::string roundTrip(const std::string& request) {
        auto c = client();
        c.write(request);
        return c.readResponse().value_or("");
    }

    // A barrier behind the work already queued on the endpoint.
    void settle() { server->queue().sync([] {}); }

    std::optional<PaneDemand> lastReport() {
        std::lock_guard lock(mutex);
        if (reports.empty()) return std::nullopt;
        return reports.back();
    }

    void advance(double seconds) {
        double now = clock.load();
        clock.store(now + seconds);
    }

    testing::TempFolder temp{"pn"};
    std::atomic<double> clock{1000};
    double inputTimeout = 2.0;
    std::mutex mutex;
    std::vector<PaneDemand> reports;
    std::shared_ptr<PaneEndpointServer> server;
};

TEST_F(PaneEndpointServerTest, AuthenticatesEveryRequestBeforeRouting) {
    struct Case {
        const char* name;
        std::string request;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"origin with a valid token", get("/v1/pane/state?timeoutMs=0", auth + "Origin: http://x\r\n"), 403,
         R"({"error":"forbidden_origin"})"},
        {"capital prefix", get("/v1/pane/state?afterSeq=0", "Authorization: BEARER " + token + "\r\n"), 200, nullptr},
        {"two spaces", get("/v1/pane/state", "Authorization: Bearer  " + token + "\r\n"), 401, R"({"error":"unauthorized"})"},
        {"wrong token", get("/v1/pane/state", "Authorization: Bearer " + std::string(64, 'b') + "\r\n"), 401,
         R"({"error":"unauthorized"})"},
        {"seven characters", get("/v1/pane/state", "Authorization: Bearer \r\n"), 401, R"({"error":"unauthorized"})"},
        {"no header", get("/v1/pane/state", ""), 401, R"({"error":"unauthorized"})"},
        {"unknown path unauthenticated", get("/nowhere", ""), 401, R"({"error":"unauthorized"})"},
        {"trailing slash", get("/v1/pane/state/"), 404, R"({"error":"not found"})"},
        {"capital path", get("/V1/pane/state"), 404, R"({"error":"not found"})"},
        {"post to state", post("/v1/pane/state", ""), 405, R"({"error":"method not allowed"})"},
        {"lower-case method", "get /v1/pane/state HTTP/1.1\r\nHost: p\r\n" + auth + "\r\n", 405,
         R"({"error":"method not allowed"})"},
        {"get unsubscribe", get("/v1/pane/unsubscribe"), 405, R"({"error":"method not allowed"})"},
    };
    for (const auto& c : cases) {
        const std::string response = roundTrip(c.request);
        EXPECT_EQ(statusOf(response), c.status) << c.name;
        if (c.body) {
            EXPECT_EQ(bodyOf(response), c.body) << c.name;
        }
    }
}

TEST_F(PaneEndpointServerTest, StateParametersAreCheckedInOrder) {
    struct Case {
        const char* query;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"afterSeq=abc", 400, R"({"error":"invalid_afterSeq"})"},
        {"afterSeq=", 400, R"({"error":"invalid_afterSeq"})"},
        {"afterSeq=-1", 400, R"({"error":"invalid_afterSeq"})"},
        {"afterSeq=99999999999999999999", 400, R"({"error":"invalid_afterSeq"})"},
        {"afterSeq=x&timeoutMs=-1", 400, R"({"error":"invalid_afterSeq"})"},
        {"timeoutMs=-1", 400, R"({"error":"invalid_timeoutMs"})"},
        {"formFactor=Auto", 400, R"({"error":"invalid_formFactor"})"},
        {"fps=0", 400, R"({"error":"invalid_fps"})"},
        {"fps=abc&maxFps=10", 400, R"({"error":"invalid_fps"})"},
        {"visible=yes", 400, R"({"error":"invalid_visible"})"},
        {"afterSeq=+5&timeoutMs=0&visible=TRUE&fps=60", 204, ""},
    };
    for (const auto& c : cases) {
        const std::string response = roundTrip(get(std::string("/v1/pane/state?") + c.query));
        EXPECT_EQ(statusOf(response), c.status) << c.query;
        EXPECT_EQ(bodyOf(response), c.body) << c.query;
    }
}

TEST_F(PaneEndpointServerTest, AFreshServerAnswersAtOnceOnlyForNothingYet) {
    auto first = roundTrip(get("/v1/pane/state?afterSeq=0"));
    ASSERT_EQ(statusOf(first), 200);
    auto doc = JSONValue::decode(bodyOf(first));
    ASSERT_TRUE(doc);
    EXPECT_EQ(*doc->member("hostState"), JSONValue("starting"));
    EXPECT_EQ(doc->member("seq")->intValue(), 1);
    EXPECT_EQ(statusOf(roundTrip(get("/v1/pane/state?afterSeq=1&timeoutMs=0"))), 204);
    EXPECT_EQ(statusOf(roundTrip(get("/v1/pane/state?afterSeq=1&timeoutMs=30"))), 204);
}

TEST_F(PaneEndpointServerTest, AHeldPollWakesOnTheFirstFrameAndReportsDemand) {
    server->setHostState(ready());
    auto c = client();
    c.write(get("/v1/pane/state?afterSeq=0&formFactor=list"));
    ASSERT_TRUE(testing::waitFor([&] { return lastReport() && lastReport()->subscriberCount == 1; }));
    EXPECT_EQ(*lastReport(), (PaneDemand{1, PaneDemandMode::live(30), PaneFormFactorValue::list}));
    server->publishFrame(gridFrame());
    auto response = c.readResponse();
    ASSERT_TRUE(response);
    auto doc = JSONValue::decode(bodyOf(*response));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->member("tiles")->objectValue()->size(), 9u);
    EXPECT_EQ(doc->member("epoch")->intValue(), 2);

    // One step behind gets only the changed tile.
    c.write(get("/v1/pane/state?afterSeq=2"));
    auto changed = gridFrame();
    changed.tiles[4].jpeg = "new";
    server->publishFrame(changed);
    auto delta = JSONValue::decode(bodyOf(c.readResponse().value_or("")));
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->member("tiles")->objectValue()->size(), 1u);
    EXPECT_TRUE(delta->member("tiles")->member("4"));
}

TEST_F(PaneEndpointServerTest, HiddenPollsAreNotWokenAndEndByTheirTimeOut) {
    server->setHostState(ready());
    server->publishFrame(gridFrame());
    settle();
    auto c = client();
    c.write(get("/v1/pane/state?afterSeq=1&visible=0&timeoutMs=200"));
    settle();
    server->publishFrame(gridFrame("x"));
    auto response = c.readResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(statusOf(*response), 204);
}

TEST_F(PaneEndpointServerTest, PipelinedRequestsAnswerInOrderBehindAHeldPoll) {
    auto c = client();
    c.write(get("/v1/pane/state?afterSeq=0") + get("/v1/pane/state?afterSeq=1&timeoutMs=0"));
    EXPECT_EQ(statusOf(c.readResponse().value_or("")), 200);
    EXPECT_EQ(statusOf(c.readResponse().value_or("")), 204);

    server->setHostState(ready());
    c.write(get("/v1/pane/state?afterSeq=1&timeoutMs=5000") + post("/v1/pane/unsubscribe", ""));
    settle();
    server->publishFrame(gridFrame());
    auto first = c.readResponse().value_or("");
    EXPECT_EQ(statusOf(first), 200);
    EXPECT_NE(bodyOf(first).find("\"tiles\":{\"0\""), std::string::npos);
    EXPECT_EQ(statusOf(c.readResponse().value_or("")), 204);
}

TEST_F(PaneEndpointServerTest, ACloseRequestEndsTheConnectionAndWhatFollowsIsNotAnswered) {
    auto c = client();
    c.write(get("/v1/pane/state?afterSeq=0", auth + "Connection: close\r\n") + get("/v1/pane/state?afterSeq=0"));
    auto all = c.readToEnd();
    ASSERT_TRUE(all);
    EXPECT_NE(all->find("Connection: close"), std::string::npos);
    EXPECT_EQ(all->find("HTTP/1.1", 1), std::string::npos);
}

TEST_F(PaneEndpointServerTest, HalfClosingDuringAHeldPollDropsItWithoutAnAnswerOrGrace) {
    server->setHostState(ready());
    auto c = client();
    c.write(get("/v1/pane/state?afterSeq=0"));
    ASSERT_TRUE(testing::waitFor([&] { return lastReport() && lastReport()->subscriberCount == 1; }));
    c.shutdownWrite();
    auto rest = c.readToEnd();
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, "");
    ASSERT_TRUE(testing::waitFor([&] { return lastReport() && lastReport()->subscriberCount == 0; }));
}

TEST_F(PaneEndpointServerTest, SlowHeadsAndIdleConnectionsAreClosedByTheSweep) {
    auto slow = client();
    slow.write("GET /v1/pane/state HTTP/1.1\r\nHo");
    auto idle = client();
    idle.write(get("/v1/pane/state?afterSeq=0"));
    ASSERT_TRUE(idle.readResponse());
    server->setHostState(ready());
    auto holding = client();
    holding.write(get("/v1/pane/state?afterSeq=0&timeoutMs=15000"));
    ASSERT_TRUE(testing::waitFor([&] { return lastReport() && lastReport()->subscriberCount == 1; }));

    advance(2.5);
    EXPECT_EQ(slow.readToEnd(), std::optional<std::string>(""));
    advance(30);
    EXPECT_EQ(idle.readToEnd(), std::optional<std::string>(""));
    // The held poll is still there: a frame answers it.
    server->publishFrame(gridFrame());
    EXPECT_EQ(statusOf(holding.readResponse().value_or("")), 200);
}

TEST_F(PaneEndpointServerTest, InputIsCheckedThenHandedOverWithThePeer) {
    EXPECT_EQ(bodyOf(roundTrip(post("/v1/pane/input", R"({"epoch":1,"kind":"back"})"))),
              R"({"error":"host_not_ready","hostState":"starting"})");
    server->setHostState(ready());
    server->publishFrame(gridFrame());
    settle();
    const struct {
        const char* body;
        int status;
        const char* answer;
    } refusals[] = {
        {R"({"epoch":2,"kind":"key","key":9})", 400, R"({"error":"invalid_input"})"},
        {R"({"epoch":1,"kind":"back"})", 409, R"({"error":"stale_epoch","epoch":2})"},
        {R"({"epoch":2,"kind":"back"})", 503, R"({"error":"unavailable"})"},
    };
    for (const auto& r : refusals) {
        auto response = roundTrip(post("/v1/pane/input", r.body));
        EXPECT_EQ(statusOf(response), r.status) << r.body;
        EXPECT_EQ(bodyOf(response), r.answer) << r.body;
    }

    std::optional<int32_t> seenPeer;
    server->setOnInput([&](PaneInputCommand command, std::optional<int32_t> peer, PaneEndpointServer::InputReply reply) {
        seenPeer = peer;
        reply(PaneInputResult::ok(command.epoch, command.kind == PaneInputCommand::Kind::back));
        reply(PaneInputResult::error("second"));  // dropped: one reply per input
    });
    auto c = client();
    c.write(post("/v1/pane/input", R"({"epoch":2,"kind":"back"})") + get("/v1/pane/state?afterSeq=0"));
    EXPECT_EQ(bodyOf(c.readResponse().value_or("")), R"({"ok":true,"dispatched":true,"epoch":2})");
    EXPECT_EQ(statusOf(c.readResponse().value_or("")), 200);
    EXPECT_EQ(seenPeer, std::optional<int32_t>(::getpid()));
}

TEST_F(PaneEndpointServerTest, AHandlerThatNeverAnswersGetsTheTimeOut) {
    server.reset();
    inputTimeout = 0.05;
    startServer({});
    server->setHostState(ready());
    server->publishFrame(gridFrame());
    std::vector<PaneEndpointServer::InputReply> kept;
    server->setOnInput([&](PaneInputCommand, std::optional<int32_t>, PaneEndpointServer::InputReply reply) {
        kept.push_back(reply);
    });
    settle();
    auto response = roundTrip(post("/v1/pane/input", R"({"epoch":2,"kind":"back"})"));
    EXPECT_EQ(statusOf(response), 504);
    EXPECT_EQ(bodyOf(response), R"({"error":"timeout"})");
    server->queue().sync([] {});
}

TEST_F(PaneEndpointServerTest, VisibilityBodiesAreCheckedAndDeclareDemand) {
    const struct {
        const char* body;
        int status;
        const char* answer;
    } cases[] = {
        {R"({"visible":1})", 400, R"({"error":"invalid_visibility"})"},
        {R"([true])", 400, R"({"error":"invalid_visibility"})"},
        {R"({"visible":true,"fps":2.5})", 400, R"({"error":"invalid_fps"})"},
        {R"({"visible":true,"fps":true})", 400, R"({"error":"invalid_fps"})"},
        {R"({"visible":true,"maxFps":null})", 400, R"({"error":"invalid_fps"})"},
        {R"({"visible":true,"formFactor":"tall"})", 400, R"({"error":"invalid_formFactor"})"},
        {R"({"visible":true,"fps":12,"formFactor":"portrait"})", 204, ""},
    };
    for (const auto& c : cases) {
        auto response = roundTrip(post("/v1/pane/visibility", c.body));
        EXPECT_EQ(statusOf(response), c.status) << c.body;
        EXPECT_EQ(bodyOf(response), c.answer) << c.body;
    }
    settle();
    EXPECT_EQ(*lastReport(), (PaneDemand{1, PaneDemandMode::live(12), PaneFormFactorValue::portrait}));
    EXPECT_EQ(statusOf(roundTrip(post("/v1/pane/unsubscribe", "ignored"))), 204);
    settle();
    EXPECT_EQ(lastReport()->subscriberCount, 0);
}

TEST_F(PaneEndpointServerTest, TheRecentSubscriberCountsForItsWindowThenTheSweepDropsIt) {
    EXPECT_EQ(statusOf(roundTrip(get("/v1/pane/state?afterSeq=0"))), 200);
    settle();
    EXPECT_EQ(*lastReport(), (PaneDemand{1, PaneDemandMode::live(30), PaneFormFactorValue::automatic}));
    advance(5.9);
    settle();
    EXPECT_EQ(lastReport()->subscriberCount, 1);
    advance(0.2);
    ASSERT_TRUE(testing::waitFor([&] { return lastReport()->subscriberCount == 0; }));
}

TEST_F(PaneEndpointServerTest, StopClosesHeldPollsAndRemovesItsDiscoveryFile) {
    server->setHostState(ready());
    auto c = client();
    c.write(get("/v1/pane/state?afterSeq=0"));
    ASSERT_TRUE(testing::waitFor([&] { return lastReport() && lastReport()->subscriberCount == 1; }));
    ASSERT_TRUE(std::filesystem::exists(discoveryPath()));
    server->stop();
    EXPECT_EQ(c.readToEnd(), std::optional<std::string>(""));
    EXPECT_FALSE(std::filesystem::exists(discoveryPath()));
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    EXPECT_EQ(lastReport()->subscriberCount, 0);
    server->stop();
}

TEST_F(PaneEndpointServerTest, AForeignDiscoveryFileSurvivesStop) {
    testing::writeFile(discoveryPath(), R"({"path":"/x","token":"other","transport":"unix","v":1})");
    server->stop();
    EXPECT_TRUE(std::filesystem::exists(discoveryPath()));
}

TEST_F(PaneEndpointServerTest, ALinkAtTheDiscoveryPathFailsStartAndLeavesNoSocket) {
    server.reset();
    std::filesystem::remove(discoveryPath());
    std::filesystem::create_symlink(temp / "target", discoveryPath());
    auto other = PaneEndpointServer::create({});
    auto started = other->start(socketPath(), discoveryPath(), token);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, discoveryPath().string() + " exists and is not a regular file");
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

TEST_F(PaneEndpointServerTest, ConnectionsOverTheLimitEvictTheOldestUntrustedOne) {
    server.reset();
    PaneEndpointOptions options;
    options.maxConnections = 2;
    startServer(options);
    auto oldest = client();
    auto trusted = client();
    trusted.write(get("/v1/pane/state?afterSeq=0"));
    ASSERT_TRUE(trusted.readResponse());
    settle();
    auto newcomer = client();
    EXPECT_EQ(oldest.readToEnd(), std::optional<std::string>(""));
    newcomer.write(get("/v1/pane/state?afterSeq=0"));
    EXPECT_EQ(statusOf(newcomer.readResponse().value_or("")), 200);
    // Both held connections are trusted now: the next one is closed unanswered.
    auto refused = client();
    refused.write(get("/v1/pane/state?afterSeq=0"));
    EXPECT_EQ(refused.readToEnd(), std::optional<std::string>(""));
}

TEST_F(PaneEndpointServerTest, CurlFollowsTheStateWithTheDiscoveredToken) {
    if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
    auto discovery = JSONValue::decode(testing::readFile(discoveryPath()));
    ASSERT_TRUE(discovery);
    EXPECT_EQ(*discovery->member("path"), JSONValue(socketPath()));
    const std::string command = "curl -s --max-time 5 --unix-socket '" + socketPath() + "' -H 'Authorization: Bearer " +
                                std::string(*discovery->member("token")->stringValue()) +
                                "' 'http://pane/v1/pane/state?afterSeq=0'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    auto doc = JSONValue::decode(out);
    ASSERT_TRUE(doc) << out;
    EXPECT_EQ(*doc->member("hostState"), JSONValue("starting"));
}

}  // namespace
}  // namespace vazadar
