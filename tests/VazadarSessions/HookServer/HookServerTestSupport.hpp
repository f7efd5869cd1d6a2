#pragma once
// A real hook server on loopback or a short Unix socket path, and a raw client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"

namespace vazadar::testing {

inline constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
inline constexpr const char* kControlToken = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

struct ShortTempDir {
    std::string path;
    ShortTempDir() {
        char tmpl[] = "/tmp/vzh-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~ShortTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A raw client socket with blocking reads bounded by a time-out.
class RawClient {
public:
    static RawClient tcp(uint16_t port) {
        RawClient c;
        c.fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(c.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) c.closeNow();
        return c;
    }
    static RawClient unixSocket(const std::string& path) {
        RawClient c;
        c.fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        auto address = unixSocketAddress(path);
        if (!address || ::connect(c.fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) c.closeNow();
        return c;
    }
    RawClient() = default;
    RawClient(RawClient&& o) noexcept : fd_(std::exchange(o.fd_, -1)), pending_(std::move(o.pending_)) {}
    RawClient& operator=(RawClient&& o) noexcept {
        closeNow();
        fd_ = std::exchange(o.fd_, -1);
        pending_ = std::move(o.pending_);
        return *this;
    }
    ~RawClient() { closeNow(); }

    bool connected() const { return fd_ >= 0; }
    void write(std::string_view bytes) {
        while (!bytes.empty() && fd_ >= 0) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }
    void closeNow() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Everything until the server closes (or the time-out passes; then nullopt).
    std::optional<std::string> readToEnd(double seconds = 20) {
        std::string out = std::move(pending_);
        pending_.clear();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[65536];
        while (true) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) continue;
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return out;
            out.append(buffer, static_cast<size_t>(n));
        }
    }

    // One response (head and Content-Length body), keeping what follows for the next call.
    std::optional<std::string> readResponse(double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[65536];
        while (true) {
            size_t headEnd = pending_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t length = 0;
                size_t at = pending_.find("Content-Length: ");
                if (at != std::string::npos && at < headEnd) length = std::stoul(pending_.substr(at + 16));
                if (pending_.size() >= headEnd + 4 + length) {
                    std::string response = pending_.substr(0, headEnd + 4 + length);
                    pending_.erase(0, headEnd + 4 + length);
                    return response;
                }
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) continue;
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string pending_;
};

inline std::string post(const std::string& path, const std::string& body, const std::string& extraHeaders = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}
inline std::string get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n"; }

inline std::string okEmpty(bool close = true) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n") +
           (close ? "Connection: close\r\n" : "") + "\r\n{}";
}

inline std::string bodyOf(const std::string& response) {
    size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}
inline int statusOf(const std::string& response) {
    return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0;
}

// Runs a shell command and returns its standard output.
inline std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Polls a condition that takes locks of its own.
template <class Pred>
bool eventually(Pred pred, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Records what the server reports, with waits on conditions.
struct Recorder {
    struct Hook {
        std::string agent, event, body;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Hook> hooks;
    std::vector<ApprovalServerEvent> approvals;
    std::vector<HookServerState> states;
    int rejections = 0;

    template <class Pred>
    bool waitUntil(Pred pred, double seconds = 20) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pred(); });
    }
    // A copy taken under the lock: the server appends from its own queue.
    std::vector<Hook> hookList() {
        std::lock_guard lock(mutex);
        return hooks;
    }
    int rejected() {
        std::lock_guard lock(mutex);
        return rejections;
    }
    std::vector<ApprovalServerEvent> approvalEvents() {
        std::lock_guard lock(mutex);
        return approvals;
    }
};

// A clock the tests move forward.
struct TestClock {
    std::atomic<double> offset{0};
    Date now() const { return Date::now().addingTimeInterval(offset.load()); }
};

inline HookServer::Options recordingOptions(Recorder& recorder, TestClock* clock = nullptr) {
    HookServer::Options options;
    options.labelPrefix = "test.vazadar";
    options.token = kToken;
    options.controlToken = kControlToken;
    options.onHook = [&recorder](const AgentKind& agent, const std::string& event, const std::string& body, Date) {
        std::lock_guard lock(recorder.mutex);
        recorder.hooks.push_back({agent.rawValue, event, body});
        recorder.changed.notify_all();
    };
    options.onRejected = [&recorder] {
        std::lock_guard lock(recorder.mutex);
        ++recorder.rejections;
        recorder.changed.notify_all();
    };
    options.onStateChange = [&recorder](const HookServerState& state) {
        std::lock_guard lock(recorder.mutex);
        recorder.states.push_back(state);
        recorder.changed.notify_all();
    };
    options.onApproval = [&recorder](const ApprovalServerEvent& event) {
        std::lock_guard lock(recorder.mutex);
        recorder.approvals.push_back(event);
        recorder.changed.notify_all();
    };
    options.approvalPolicy = [](const AgentKind&) { return true; };
    if (clock) options.now = [clock] { return clock->now(); };
    return options;
}

}  // namespace vazadar::testing
