#include "tests/support/HookSocketClient.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace vazadar::testing {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

HookSocketClient HookSocketClient::tcp(uint16_t port) {
    HookSocketClient client;
    client.fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(client.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) client.closeNow();
    return client;
}

HookSocketClient HookSocketClient::unixSocket(const std::string& path) {
    HookSocketClient client;
    client.fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        client.closeNow();
        return client;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::connect(client.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) client.closeNow();
    return client;
}

HookSocketClient::HookSocketClient(HookSocketClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pending_(std::move(other.pending_)) {}

HookSocketClient& HookSocketClient::operator=(HookSocketClient&& other) noexcept {
    if (this != &other) {
        closeNow();
        fd_ = std::exchange(other.fd_, -1);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

HookSocketClient::~HookSocketClient() { closeNow(); }

bool HookSocketClient::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (fd_ < 0) return false;
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void HookSocketClient::shutdownWrite() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void HookSocketClient::closeNow() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool HookSocketClient::readSome(double secondsLeft, bool& ended) {
    ended = false;
    if (fd_ < 0) {
        ended = true;
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secondsLeft));
    while (true) {
        int left = millisecondsUntil(deadline);
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) continue;
        char buffer[65536];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

std::optional<std::string> HookSocketClient::readToEnd(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        bool ended = false;
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        if (readSome(left, ended)) continue;
        if (!ended) return std::nullopt;
        return std::exchange(pending_, std::string());
    }
}

std::optional<std::string> HookSocketClient::readResponse(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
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
        bool ended = false;
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0 || !readSome(left, ended)) return std::nullopt;
    }
}

std::optional<std::string> HookSocketClient::readLine(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        bool ended = false;
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0 || !readSome(left, ended)) return std::nullopt;
    }
}

bool HookSocketClient::closedWithoutMore(double seconds) {
    if (!pending_.empty()) return false;
    bool ended = false;
    return !readSome(seconds, ended) && ended;
}

std::string postRequest(const std::string& path, const std::string& body, const std::string& extraHeaders) {
    return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

std::string getRequest(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n"; }

std::string okEmptyResponse(bool close) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n") +
           (close ? "Connection: close\r\n" : "") + "\r\n{}";
}

std::string bodyOf(const std::string& response) {
    size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

int statusOf(const std::string& response) { return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0; }

}  // namespace vazadar::testing
