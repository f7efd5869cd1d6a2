#pragma once
// The real hook server on a temporary Unix socket with the real adapter source behind it, a
// manual clock, and a client that speaks the adapter API with the bearer token.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterSource.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

inline const std::string apiToken = "api-token-for-tests";
inline const std::string minimalBody = R"({"name":"Build Bot","palette":{"baseHue":200}})";

struct Reply {
    int status = 0;
    std::string body;
    std::string raw;
    JSONValue json() const { return JSONValue::decode(body).value_or(JSONValue()); }
};

class AdapterAPI : public ::testing::Test {
protected:
    void SetUp() override {
        ExternalAdapterSource::Options options;
        options.labelPrefix = "test.vazadar";
        options.now = clock.reader();
        options.sweepInterval = sweepInterval;
        // A parked poll ends by an event only, never because a slow machine let its seconds pass.
        options.schedulePollEnd = [](double, std::function<void()>) {};
        source = ExternalAdapterSource::create(options, [this](const ExternalAdapterSource::Output& output) {
            std::lock_guard lock(mutex);
            outputs.push_back(output);
        });
        source->setToken(apiToken);
        auto serverOptions = recordingOptions(recorder);
        serverOptions.adapterAPI = source;
        server = HookServer::create(serverOptions);
        socketPath = (folder / "hooks.sock").string();
        ASSERT_TRUE(server->listen(socketPath).has_value());
        tcpPort = *server->listen(0);
    }
    void TearDown() override {
        server->stop();
        source->stop();
    }

    static std::string wire(const std::string& method, const std::string& path, const std::string& body,
                            const std::string& headers) {
        return method + " " + path + " HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    std::string standardHeaders() const {
        return "Host: localhost\r\nContent-Type: application/json\r\nAuthorization: Bearer " + apiToken + "\r\n";
    }
    Reply send(const std::string& bytes, bool overTCP = false) {
        auto client = overTCP ? HookSocketClient::tcp(tcpPort) : HookSocketClient::unixSocket(socketPath);
        client.write(bytes);
        auto response = client.readToEnd();
        EXPECT_TRUE(response.has_value());
        if (!response) return {};
        return Reply{statusOf(*response), bodyOf(*response), *response};
    }
    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& extra = "") {
        return send(wire(method, path, body, standardHeaders() + extra));
    }
    Reply registerBot(const std::string& id = "dev.example.bot", const std::string& body = minimalBody,
                      const std::string& extra = "") {
        return call("PUT", "/a/v1/adapters/" + id, body, extra);
    }
    ExternalAdapterSource::Output lastOutput() {
        source->sync();
        std::lock_guard lock(mutex);
        return outputs.empty() ? ExternalAdapterSource::Output{} : outputs.back();
    }

    // Fixtures that watch the sweep set a short interval before SetUp.
    double sweepInterval = 3600;
    TempFolder folder{"vza"};
    ManualClock clock;
    Recorder recorder;
    std::shared_ptr<ExternalAdapterSource> source;
    std::shared_ptr<HookServer> server;
    std::string socketPath;
    uint16_t tcpPort = 0;
    std::mutex mutex;
    std::vector<ExternalAdapterSource::Output> outputs;
};

inline std::string retryAfterOf(const std::string& raw) {
    auto at = raw.find("Retry-After: ");
    if (at == std::string::npos) return "";
    return raw.substr(at + 13, raw.find("\r\n", at) - at - 13);
}


}  // namespace vazadar::testing
