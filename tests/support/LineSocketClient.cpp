#include "tests/support/LineSocketClient.hpp"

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

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

LineSocketClient::LineSocketClient(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

LineSocketClient::LineSocketClient(LineSocketClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pending_(std::move(other.pending_)) {}

LineSocketClient& LineSocketClient::operator=(LineSocketClient&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

LineSocketClient::~LineSocketClient() { close(); }

void LineSocketClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LineSocketClient::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool LineSocketClient::readSome(double secondsLeft, bool& ended) {
    ended = false;
    if (fd_ < 0) {
        ended = true;
        return false;
    }
    pollfd entry{fd_, POLLIN, 0};
    int timeout = secondsLeft <= 0 ? 0 : static_cast<int>(secondsLeft * 1000) + 1;
    int ready = ::poll(&entry, 1, timeout);
    if (ready <= 0) return false;
    char chunk[65536];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) {
        ended = n == 0 || errno == ECONNRESET;
        return false;
    }
    pending_.append(chunk, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> LineSocketClient::readLine(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        bool ended = false;
        if (!readSome(seconds - secondsSince(start), ended)) return std::nullopt;
    }
}

bool LineSocketClient::closedWithoutMore(double seconds) {
    if (!pending_.empty()) return false;
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    while (!readSome(seconds - secondsSince(start), ended)) {
        if (ended) return true;
        if (secondsSince(start) >= seconds) return false;
    }
    return false;
}

std::optional<std::string> LineSocketClient::readToEnd(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        bool ended = false;
        if (readSome(seconds - secondsSince(start), ended)) continue;
        if (ended) return std::exchange(pending_, {});
        if (secondsSince(start) >= seconds) return std::nullopt;
    }
}

}  // namespace vazadar::testing
