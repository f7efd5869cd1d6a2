#include <gtest/gtest.h>

#include <sys/stat.h>

#include <latch>
#include <set>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

class HookServerTCP : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // (Re)starts the server with adjusted options.
    void start(std::function<void(HookServer::Options&)> adjust = {}) {
        if (server) server->stop();
        auto options = recordingOptions(recorder);
        if (adjust) adjust(options);
        server = HookServer::create(options);
        auto bound = server->listen(0);
        ASSERT_TRUE(bound) << bound.error().description();
        port = *bound;
    }
    void TearDown() override {
        if (server) server->stop();
    }
    std::string roundTrip(const std::string& request) {
        auto client = HookSocketClient::tcp(port);
        client.write(request);
        return client.readToEnd().value_or("<timeout>");
    }

    Recorder recorder;
    std::shared_ptr<HookServer> server;
    uint16_t port = 0;
};

const std::string hookPath = std::string("/h/") + kToken;

}  // namespace

TEST_F(HookServerTCP, HookIsAnsweredAndReported) {
    {
        std::lock_guard lock(recorder.mutex);
        ASSERT_FALSE(recorder.states.empty());
        EXPECT_EQ(recorder.states.back(), HookServerState::listening(port));
    }
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/SessionStart", "{\"session_id\":\"s1\"}")), okEmptyResponse());
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() == 1; }));
    EXPECT_EQ(recorder.hookList()[0].agent, "claude-code");
    EXPECT_EQ(recorder.hookList()[0].event, "SessionStart");
    EXPECT_EQ(recorder.hookList()[0].body, "{\"session_id\":\"s1\"}");

    EXPECT_EQ(roundTrip(postRequest(hookPath + "/kimi-code/Stop", "{}")), okEmptyResponse());
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() == 2; }));
    EXPECT_EQ(recorder.hookList()[1].agent, "kimi-code");

    // curl, as the hook scripts post.
    std::string out = runCommand("curl -s -m 20 -X POST -H 'Content-Type: application/json' --data '{\"a\":1}' http://127.0.0.1:" +
                                 std::to_string(port) + hookPath + "/codex/Stop");
    EXPECT_EQ(out, "{}");
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() == 3; }));
    EXPECT_EQ(recorder.hookList()[2].agent, "codex");
    EXPECT_EQ(recorder.hookList()[2].body, "{\"a\":1}");
    EXPECT_EQ(recorder.rejected(), 0);
}

TEST_F(HookServerTCP, RouteRefusals) {
    struct Case {
        std::string request;
        int status;
        std::string body;
        int rejections;  // added by this request
    };
    const std::string wrongLast = std::string(kToken).substr(0, 63) + "0";
    const std::string shorter = std::string(kToken).substr(0, 63);
    const std::vector<Case> cases = {
        {postRequest("/h/" + wrongLast + "/SessionStart", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest("/h/" + shorter + "/SessionStart", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest(hookPath + "/SessionStart/", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest(hookPath + "/Claude-Code/Stop", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest(hookPath + "/Session-Start", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest(hookPath + "/Stop2", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest(hookPath + "/" + std::string(65, 'a'), "{}"), 404, "{\"error\":\"not found\"}", 1},
        {postRequest(hookPath + "//Stop", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {getRequest(hookPath + "/SessionStart"), 405, "{\"error\":\"method not allowed\"}", 1},
        {postRequest("/x/" + std::string(kToken) + "/Stop", "{}"), 404, "{\"error\":\"not found\"}", 1},
        {getRequest("/c/" + std::string(kToken) + "/Status"), 404, "{\"error\":\"not found\"}", 1},
        {getRequest("/c/" + std::string(kToken) + "/status"), 503, "{\"error\":\"unavailable\"}", 0},
        {getRequest("/control/" + std::string(kControlToken) + "/state"), 404, "{\"error\":\"not found\"}", 1},  // TCP
        {"GET x HTTP/1.1\r\n\r\n", 400, "{\"error\":\"bad request line\"}", 1},
        {"POST / HTTP/1.1\r\nContent-Length: 2097153\r\n\r\n", 413, "{\"error\":\"body too large\"}", 1},
    };
    int expected = 0;
    for (const auto& c : cases) {
        std::string response = roundTrip(c.request);
        EXPECT_EQ(statusOf(response), c.status) << c.request.substr(0, 80);
        EXPECT_EQ(bodyOf(response), c.body) << c.request.substr(0, 80);
        EXPECT_NE(response.find("Connection: close\r\n"), std::string::npos);
        expected += c.rejections;
        EXPECT_TRUE(recorder.waitUntil([&] { return recorder.rejections == expected; })) << c.request.substr(0, 80);
    }
    // A 64-letter event name is accepted.
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/" + std::string(64, 'a'), "{}")), okEmptyResponse());
}

TEST_F(HookServerTCP, DroppedHooksAreAnsweredButNotReported) {
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/VazadarPing", "")), okEmptyResponse());
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/Stop", "{\"transcript_path\":\"/home/u/.codex/sessions/x.jsonl\"}")), okEmptyResponse());
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/codex/PermissionRequest?wait=1", "{}")), okEmptyResponse());
    // A relative path through .codex is reported.
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/Stop", "{\"transcript_path\":\"x/.codex/y\"}")), okEmptyResponse());
    // A marker hook: reported in the turn that answers it, after every earlier request.
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/Stop", "{\"marker\":1}")), okEmptyResponse());
    ASSERT_TRUE(recorder.waitUntil([&] { return !recorder.hooks.empty() && recorder.hooks.back().body == "{\"marker\":1}"; }));
    auto hooks = recorder.hookList();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].body, "{\"transcript_path\":\"x/.codex/y\"}");
}

TEST_F(HookServerTCP, PortInUseAndRestartWhileConnectionsLinger) {
    Recorder other;
    auto second = HookServer::create(recordingOptions(other));
    auto result = second->listen(port);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), SessionTrackerError::portInUse(port));
    EXPECT_EQ(result.error().description(), "Port " + std::to_string(port) + " is already in use.");
    {
        std::lock_guard lock(other.mutex);
        ASSERT_FALSE(other.states.empty());
        EXPECT_EQ(other.states.back(), HookServerState::failed("Port " + std::to_string(port) + " is already in use."));
    }
    // After a stop, a new server binds the same port even with a recent connection in TIME_WAIT.
    EXPECT_EQ(roundTrip(postRequest(hookPath + "/Stop", "{}")), okEmptyResponse());
    server->stop();
    {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.states.back(), HookServerState::stopped());
    }
    auto again = second->listen(port);
    ASSERT_TRUE(again) << again.error().description();
    EXPECT_EQ(*again, port);
    second->stop();
}

TEST_F(HookServerTCP, ControlRouteAnswersOnceOrTimesOut) {
    std::atomic<bool> answer{true};
    std::mutex lateMutex;
    std::function<void(ControlReply)> late;
    auto handlers = [&](HookServer::Options& options) {
        options.control = [&]() -> std::optional<HookServer::ControlHandler> {
            return [&](ControlCommand command, std::function<void(ControlReply)> reply) {
                if (answer) {
                    reply(ControlReply{200, std::string("{\"command\":\"") + std::string(toString(command)) + "\"}"});
                    reply(ControlReply{500, "{}"});  // a second answer is dropped
                } else {
                    std::lock_guard lock(lateMutex);
                    late = reply;
                }
            };
        };
    };
    start(handlers);
    std::string response = roundTrip(getRequest("/c/" + std::string(kToken) + "/toggle"));
    EXPECT_EQ(statusOf(response), 200);
    EXPECT_EQ(bodyOf(response), "{\"command\":\"toggle\"}");

    answer = false;
    start([&](HookServer::Options& options) {
        handlers(options);
        options.controlReplyTimeout = 0.05;
    });
    response = roundTrip(postRequest("/c/" + std::string(kToken) + "/status", ""));
    EXPECT_EQ(statusOf(response), 504);
    EXPECT_EQ(bodyOf(response), "{\"error\":\"timeout\"}");
    {
        std::lock_guard lock(lateMutex);
        ASSERT_TRUE(late);
        late(ControlReply{200, "{}"});  // dropped, nothing breaks
    }
    EXPECT_EQ(roundTrip(postRequest("/c/" + std::string(kToken) + "/on", "")).substr(0, 15), "HTTP/1.1 504 Ga");
}

TEST_F(HookServerTCP, SilentAndStalledClientsAreClosed) {
    start([](HookServer::Options& options) {
        options.sweepInterval = 0.02;
        options.headTimeLimit = 0.05;
        options.bodyTimeLimit = 0.1;
    });
    auto silent = HookSocketClient::tcp(port);
    EXPECT_EQ(silent.readToEnd(), std::optional<std::string>(""));
    EXPECT_TRUE(recorder.waitUntil([&] { return recorder.rejections == 1; }));

    auto stalled = HookSocketClient::tcp(port);
    stalled.write("POST " + hookPath + "/Stop HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_EQ(stalled.readToEnd(), std::optional<std::string>(""));
    EXPECT_TRUE(recorder.waitUntil([&] { return recorder.rejections == 2; }));
    EXPECT_TRUE(recorder.hookList().empty());
}

TEST_F(HookServerTCP, HalfClosedPeerStillGetsItsResponse) {
    auto client = HookSocketClient::tcp(port);
    client.write(postRequest(hookPath + "/Stop", "{}"));
    client.shutdownWrite();
    EXPECT_EQ(client.readToEnd(), std::optional<std::string>(okEmptyResponse()));
}

TEST_F(HookServerTCP, PipelinedHooksAreServedInOrder) {
    auto client = HookSocketClient::tcp(port);
    client.write(postRequest(hookPath + "/SessionStart", "{\"n\":1}") + postRequest(hookPath + "/Stop", "{\"n\":2}"));
    EXPECT_EQ(client.readToEnd(), std::optional<std::string>(okEmptyResponse() + okEmptyResponse()));
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() == 2; }));
    EXPECT_EQ(recorder.hookList()[0].event, "SessionStart");
    EXPECT_EQ(recorder.hookList()[1].event, "Stop");
}

TEST_F(HookServerTCP, UntrustedConnectionsAreEvictedOldestFirst) {
    start([](HookServer::Options& options) { options.evictionGrace = 0; });
    std::vector<HookSocketClient> clients;
    for (int i = 0; i < 16; ++i) clients.push_back(HookSocketClient::tcp(port));
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 16; }));
    auto newest = HookSocketClient::tcp(port);
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.rejections >= 1; }));
    // The first connection was closed; the newest one is still served.
    EXPECT_EQ(clients[0].readToEnd(), std::optional<std::string>(""));
    newest.write(postRequest(hookPath + "/Stop", "{}"));
    EXPECT_EQ(newest.readToEnd(), std::optional<std::string>(okEmptyResponse()));
}

// Within the grace period no connection is evicted: a newcomer waits in the backlog until
// one of the untrusted connections goes, then is served.
TEST_F(HookServerTCP, ConnectionsWithinTheGraceAreNotEvicted) {
    start([](HookServer::Options& options) {
        options.evictionGrace = 600;
        options.headTimeLimit = 600;
    });
    std::vector<HookSocketClient> clients;
    for (int i = 0; i < 16; ++i) clients.push_back(HookSocketClient::tcp(port));
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 16; }));
    auto newest = HookSocketClient::tcp(port);
    newest.write(postRequest(hookPath + "/Stop", "{\"n\":17}"));
    clients[3].closeNow();
    EXPECT_EQ(newest.readToEnd(), std::optional<std::string>(okEmptyResponse()));
    EXPECT_EQ(recorder.rejected(), 0);
    // The other fifteen are still open and served.
    clients[0].write(postRequest(hookPath + "/Stop", "{\"n\":1}"));
    EXPECT_EQ(clients[0].readToEnd(), std::optional<std::string>(okEmptyResponse()));
}

TEST_F(HookServerTCP, StopClosesEverything) {
    auto idle = HookSocketClient::tcp(port);
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 1; }));
    server->stop();
    EXPECT_EQ(idle.readToEnd(), std::optional<std::string>(""));
    EXPECT_EQ(server->connectionCount(), 0u);
    EXPECT_FALSE(HookSocketClient::tcp(port).connected());
}

TEST(HookServerUnix, ServesHooksAndTestControlOverTheSocket) {
    TempFolder dir;
    std::string path = dir.string() + "/run/hooks.sock";
    Recorder recorder;
    auto options = recordingOptions(recorder);
    options.testControl = []() -> std::optional<HookServer::TestControlHandler> {
        return [](TestControlRequest request, std::function<void(ControlReply)> reply) {
            reply(ControlReply{200, "{\"action\":\"" + std::string(toString(request.action)) + "\",\"bytes\":" +
                                        std::to_string(request.body.size()) + "}"});
        };
    };
    auto server = HookServer::create(options);
    auto listened = server->listen(path);
    ASSERT_TRUE(listened) << listened.error().description();
    {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.states.back(), HookServerState::listening(0));
    }
    struct stat info {};
    ASSERT_EQ(::stat((dir.string() + "/run").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::string out = runCommand("curl -s -m 20 --unix-socket " + path + " -X POST --data '{\"session_id\":\"u\"}' http://localhost" +
                                 hookPath + "/zcode/UserPromptSubmit");
    EXPECT_EQ(out, "{}");
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() == 1; }));
    EXPECT_EQ(recorder.hookList()[0].agent, "zcode");

    auto client = HookSocketClient::unixSocket(path);
    client.write(getRequest("/control/" + std::string(kControlToken) + "/state"));
    auto response = client.readToEnd();
    ASSERT_TRUE(response);
    EXPECT_EQ(bodyOf(*response), "{\"action\":\"state\",\"bytes\":0}");

    out = runCommand("curl -s -m 20 --unix-socket " + path + " -X POST --data 'abc' http://localhost/control/" +
                     std::string(kControlToken) + "/press");
    EXPECT_EQ(out, "{\"action\":\"press\",\"bytes\":3}");
    out = runCommand("curl -s -m 20 --unix-socket " + path + " -X POST http://localhost/control/" + std::string(kControlToken) +
                     "/state");
    EXPECT_EQ(out, "{\"error\":\"method not allowed\"}");
    out = runCommand("curl -s -m 20 --unix-socket " + path + " http://localhost/control/" + std::string(kToken) + "/state");
    EXPECT_EQ(out, "{\"error\":\"not found\"}");

    server->stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));

    auto tooLong = HookServer::create(recordingOptions(recorder));
    auto failed = tooLong->listen(dir.string() + "/" + std::string(120, 'x'));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description(), "The hook server could not start: socket path longer than 103 bytes");
    EXPECT_EQ(tooLong->listen(std::string()).error().message, "empty socket path");

    // A symbolic link to a folder is not accepted as the socket's folder.
    std::filesystem::create_directory(dir.string() + "/real");
    std::filesystem::create_directory_symlink(dir.string() + "/real", dir.string() + "/link");
    auto linked = tooLong->listen(dir.string() + "/link/s.sock");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().description(),
              "The hook server could not start: " + dir.string() + "/link is not a directory owned by this user");
}

// A burst of hook scripts at once: every hook is answered once and reported once.
TEST(HookServerUnix, BurstOfClientsIsServedWhole) {
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    Recorder recorder;
    auto server = HookServer::create(recordingOptions(recorder));
    ASSERT_TRUE(server->listen(path));
    constexpr int clientCount = 64;
    std::vector<std::optional<std::string>> responses(clientCount);
    std::latch ready(clientCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < clientCount; ++i) {
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            auto client = HookSocketClient::unixSocket(path);
            client.write(postRequest(hookPath + "/Stop", "{\"session_id\":\"s" + std::to_string(i) + "\"}"));
            responses[i] = client.readToEnd();
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < clientCount; ++i) EXPECT_EQ(responses[i], std::optional<std::string>(okEmptyResponse())) << i;
    // Each hook is reported in the turn that answers it.
    ASSERT_TRUE(recorder.waitUntil([&] { return recorder.hooks.size() >= clientCount; }));
    std::multiset<std::string> bodies;
    for (const auto& hook : recorder.hookList()) bodies.insert(hook.body);
    EXPECT_EQ(bodies.size(), static_cast<size_t>(clientCount));
    for (int i = 0; i < clientCount; ++i)
        EXPECT_EQ(bodies.count("{\"session_id\":\"s" + std::to_string(i) + "\"}"), 1u) << i;
    EXPECT_EQ(recorder.rejected(), 0);
    server->stop();
}

TEST(HookServerUnix, EmptyControlTokenRefusesTestControl) {
    TempFolder dir;
    Recorder recorder;
    auto options = recordingOptions(recorder);
    options.controlToken.clear();
    options.testControl = []() -> std::optional<HookServer::TestControlHandler> {
        return [](TestControlRequest, std::function<void(ControlReply)> reply) { reply(ControlReply{200, "{}"}); };
    };
    auto server = HookServer::create(options);
    ASSERT_TRUE(server->listen(dir.string() + "/h.sock"));
    auto client = HookSocketClient::unixSocket(dir.string() + "/h.sock");
    client.write(getRequest("/control//state"));
    auto response = client.readToEnd();
    ASSERT_TRUE(response);
    EXPECT_EQ(statusOf(*response), 404);
    server->stop();
}

TEST(HookServerLimits, TrustedConnectionsAreNeverEvicted) {
    TempFolder dir;
    std::string path = dir.string() + "/hooks.sock";
    Recorder recorder;
    auto options = recordingOptions(recorder);
    std::atomic<int> waiting{0};
    // A test-control handler that never answers keeps each trusted connection open for 30 s.
    options.testControl = [&]() -> std::optional<HookServer::TestControlHandler> {
        return [&](TestControlRequest, std::function<void(ControlReply)>) { ++waiting; };
    };
    auto server = HookServer::create(options);
    ASSERT_TRUE(server->listen(path));
    std::vector<HookSocketClient> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(HookSocketClient::unixSocket(path));
        clients.back().write(getRequest("/control/" + std::string(kControlToken) + "/state"));
        // Untrusted until its request is read: keep only a few in flight.
        if (i % 8 == 7) {
            ASSERT_TRUE(waitFor([&] { return waiting.load() == i + 1; }));
        }
    }
    auto extra = HookSocketClient::unixSocket(path);
    EXPECT_EQ(extra.readToEnd(), std::optional<std::string>(""));
    // The refusal is counted on the connections queue, possibly after the close is seen.
    EXPECT_TRUE(waitFor([&] { return recorder.rejected() == 1; }));
    EXPECT_EQ(server->connectionCount(), 64u);
    server->stop();
}
