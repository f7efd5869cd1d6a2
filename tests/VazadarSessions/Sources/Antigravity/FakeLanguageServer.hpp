#pragma once
// A stand-in for the Antigravity language server on 127.0.0.1: serves a root page and the two
// Connect routes, checks the CSRF header, records every request, and can be told to hold a
// reply back until it stops.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vazadar::antigravity_test {

class FakeLanguageServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::string csrf;
        std::string contentType;
        std::string connectVersion;
        std::string body;
    };
    struct Reply {
        unsigned status = 200;
        std::string body = "{}";
        std::string location{};  // set for a redirect
        bool hold = false;     // never answer
    };

    explicit FakeLanguageServer(std::string token);
    ~FakeLanguageServer();

    uint16_t port() const { return port_; }
    std::vector<Request> requests();
    // Replies by route; the default answers {} and refuses a wrong token with 401.
    void setHandler(std::function<Reply(const Request&)> handler);
    static std::string rootPage(const std::string& version, const std::string& token);

private:
    void serve();

    std::string token_;
    struct State;
    std::unique_ptr<State> state_;
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace vazadar::antigravity_test
