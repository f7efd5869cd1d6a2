#pragma once
// A stand-in Codex app-server for tests: a Beast WebSocket JSON-RPC peer on a loopback TCP port
// and, when given a path, on a Unix socket (the control socket the proxy bridges to). It answers
// initialize, the loaded list, reads and resumes from its script, records every message it
// hears, and pushes notifications and server requests on request.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::testing {

class FakeCodexAppServer {
public:
    // `controlSocket`, when given, is created 0600 (its folder must exist).
    explicit FakeCodexAppServer(std::optional<std::filesystem::path> controlSocket = std::nullopt);
    ~FakeCodexAppServer();

    uint16_t port() const { return port_; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

    // What the initialize answer reports.
    void setInitializeResult(std::string codexHome, std::optional<std::string> userAgent = "codex_cli_rs/0.50");
    void setLoadedThreads(std::vector<std::string> threads);
    // The status object of a thread in read and resume answers.
    void setThreadStatus(const std::string& thread, std::string statusJSON);
    // Answers resume requests with an error.
    void setResumeFails(bool fails);
    // Sends one text message to every open connection.
    void push(const std::string& message);

    std::vector<JSONValue> received() const;
    // Received messages with this method; "" for those without one (responses).
    std::vector<JSONValue> received(const std::string& method) const;
    int connections() const { return connections_.load(); }
    size_t openConnections() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
    uint16_t port_ = 0;
    std::atomic<int> connections_{0};
};

}  // namespace vazadar::testing
