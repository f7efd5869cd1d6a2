#include <gtest/gtest.h>

#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// A stand-in adapter API on its own thread: echoes the path, refuses "/a/refuse", never
// answers "/a/silent", and reports busy when told to.
class EchoAdapter : public AdapterRequestGate {
public:
    std::atomic<bool> busy{false};

    std::optional<HTTPResponse> guardRequest(const std::map<std::string, std::string>&, bool chunked, size_t length,
                                             bool) override {
        if (chunked || length >= 1000) return HTTPResponse{413, "{\"error\":{\"code\":\"too_large\"}}", std::nullopt};
        return std::nullopt;
    }
    bool submit(HTTPRequest request, std::function<void(HTTPResponse)> reply) override {
        if (busy) return false;
        if (request.path == "/a/silent") return true;
        worker.async([request = std::move(request), reply = std::move(reply)] {
            reply(HTTPResponse{200, "{\"path\":\"" + request.path + "\",\"bytes\":" + std::to_string(request.body.size()) + "}",
                               std::nullopt});
        });
        return true;
    }
    HTTPResponse busyResponse() const override {
        return HTTPResponse{503, "{\"error\":{\"code\":\"limit_exceeded\",\"message\":\"too many adapter requests waiting\"}}", 1};
    }

    SerialQueue worker{"test.adapter"};
};

class AdapterConnections : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void start(std::function<void(HookServer::Options&)> adjust = {}) {
        if (server) server->stop();
        auto options = recordingOptions(recorder);
        options.adapterAPI = adapter;
        if (adjust) adjust(options);
        server = HookServer::create(options);
        port = *server->listen(0);
    }
    void TearDown() override { server->stop(); }

    Recorder recorder;
    std::shared_ptr<EchoAdapter> adapter = std::make_shared<EchoAdapter>();
    std::shared_ptr<HookServer> server;
    uint16_t port = 0;
};

}  // namespace

TEST_F(AdapterConnections, KeepAlivePipelineIsServedInOrder) {
    auto client = HookSocketClient::tcp(port);
    client.write(postRequest("/a/v1/one", "abc") + getRequest("/a/v1/two"));
    auto first = client.readResponse();
    auto second = client.readResponse();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(bodyOf(*first), "{\"path\":\"/a/v1/one\",\"bytes\":3}");
    EXPECT_EQ(first->find("Connection: close"), std::string::npos);
    EXPECT_EQ(bodyOf(*second), "{\"path\":\"/a/v1/two\",\"bytes\":0}");
    // Every request on an adapter connection goes to the adapter, whatever its path.
    client.write(postRequest(std::string("/h/") + kToken + "/Stop", "{}", "Connection: close\r\n"));
    auto third = client.readToEnd();
    ASSERT_TRUE(third);
    EXPECT_EQ(bodyOf(*third), "{\"path\":\"/h/" + std::string(kToken) + "/Stop\",\"bytes\":2}");
    EXPECT_NE(third->find("Connection: close"), std::string::npos);
}

TEST_F(AdapterConnections, NinthConnectionIsRefusedUntilOneCloses) {
    std::vector<HookSocketClient> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(HookSocketClient::tcp(port));
        clients.back().write(getRequest("/a/v1/x"));
        ASSERT_TRUE(clients.back().readResponse());
    }
    auto ninth = HookSocketClient::tcp(port);
    ninth.write(getRequest("/a/v1/x"));
    auto refused = ninth.readToEnd();
    ASSERT_TRUE(refused);
    EXPECT_EQ(statusOf(*refused), 503);
    EXPECT_EQ(bodyOf(*refused), "{\"error\":{\"code\":\"limit_exceeded\",\"message\":\"at most 8 adapter connections\"}}");
    EXPECT_EQ(recorder.rejected(), 1);

    clients[0].closeNow();
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 7; }));
    auto again = HookSocketClient::tcp(port);
    again.write(getRequest("/a/v1/x"));
    auto ok = again.readResponse();
    ASSERT_TRUE(ok);
    EXPECT_EQ(statusOf(*ok), 200);
}

TEST_F(AdapterConnections, RefusedBodyIsDrainedBeforeClosing) {
    auto client = HookSocketClient::tcp(port);
    client.write("POST /a/v1/x HTTP/1.1\r\nContent-Length: 1000\r\n\r\n" + std::string(200, 'b'));
    auto refusal = client.readResponse();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(statusOf(*refusal), 413);
    EXPECT_NE(refusal->find("Connection: close"), std::string::npos);
    // The server waits for the rest of the body (the refusal's send has completed by now, and
    // the connection is still there), reads and drops it, then closes.
    EXPECT_EQ(server->connectionCount(), 1u);
    client.write(std::string(800, 'b'));
    EXPECT_EQ(client.readToEnd(), std::optional<std::string>(""));
    EXPECT_EQ(recorder.rejected(), 1);

    auto big = HookSocketClient::tcp(port);
    big.write("POST /a/v1/x HTTP/1.1\r\nContent-Length: 100000\r\n\r\n");
    auto closed = big.readToEnd();
    ASSERT_TRUE(closed);
    EXPECT_EQ(statusOf(*closed), 413);
}

TEST_F(AdapterConnections, BusyAndSilentAdapter) {
    start([](HookServer::Options& options) { options.adapterReplyTimeout = 0.05; });
    adapter->busy = true;
    auto busy = HookSocketClient::tcp(port);
    busy.write(getRequest("/a/v1/x"));
    auto response = busy.readResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(statusOf(*response), 503);
    EXPECT_NE(response->find("Retry-After: 1\r\n"), std::string::npos);
    adapter->busy = false;

    auto silent = HookSocketClient::tcp(port);
    silent.write(getRequest("/a/silent"));
    auto late = silent.readResponse();
    ASSERT_TRUE(late);
    EXPECT_EQ(statusOf(*late), 500);
    EXPECT_EQ(bodyOf(*late), "{\"error\":{\"code\":\"internal\",\"message\":\"the adapter API did not answer in time\"}}");
}
