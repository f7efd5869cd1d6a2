#pragma once
// A stand-in Kimi Code server for tests: Beast HTTP and WebSocket on a loopback port, both
// API documents, the session list, snapshots, interaction posts, and a WebSocket that acks
// subscriptions, pings, pushes frames and closes on request.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vazadar::testing {

class FakeKimiServer {
public:
    struct Post {
        std::string path;
        std::string body;
        std::string authorization;
    };

    explicit FakeKimiServer(std::string host = "127.0.0.1", std::string token = "secret-token");
    ~FakeKimiServer();

    int port() const { return port_; }
    const std::string& host() const { return host_; }
    const std::string& token() const { return token_; }

    void setSessions(std::string body);
    void setSnapshot(const std::string& sessionID, std::string body);
    // The reply to every interaction post.
    void setPostReply(int status, std::string body);
    void setAsyncAPI(std::string body);
    std::vector<Post> posts() const;
    int snapshotRequests(const std::string& sessionID) const;
    std::vector<std::string> subscribeMessages() const;
    std::vector<std::string> pongs() const;
    int unauthorizedRequests() const;

    // Sends a text message on every open WebSocket.
    void push(const std::string& message);
    // Closes every open WebSocket with a code and reason.
    void closeSockets(int code, const std::string& reason);
    size_t openSockets() const;

    // Writes the instance record (this process, a fresh heartbeat) and the token file at 0600.
    void announce(const std::filesystem::path& home, const std::string& serverID = "srv-1") const;

    struct State;

private:
    std::string host_;
    std::string token_;
    int port_ = 0;
    std::shared_ptr<State> state_;
    std::thread acceptThread_;
};

}  // namespace vazadar::testing
