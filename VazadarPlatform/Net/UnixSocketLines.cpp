#include "VazadarPlatform/Net/UnixSocketLines.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"

namespace vazadar {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, remaining(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

std::string sentence(const std::string& what, int error) {
    return what + ": " + std::strerror(error) + ".";
}

// Writes all of `bytes` before `deadline`.
std::expected<void, std::string> writeAll(int fd, const std::string& bytes, Clock::time_point deadline,
                                          const std::string& peer) {
    size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline)) continue;
        return std::unexpected(n < 0 && errno != EAGAIN ? sentence("Writing to " + peer + " failed", errno)
                                                        : "Writing to " + peer + " timed out.");
    }
    return {};
}

// Reads until the peer closes, before `deadline`.
std::expected<std::string, std::string> readAll(int fd, size_t maxBytes, Clock::time_point deadline) {
    std::string bytes;
    char buffer[4096];
    while (true) {
        if (!waitFor(fd, POLLIN, deadline)) return std::unexpected(std::string("The peer sent nothing in time."));
        auto n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return std::unexpected(sentence("Reading failed", errno));
        }
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > maxBytes) return std::unexpected(std::string("The peer sent too much."));
    }
}

std::expected<UniqueFD, std::string> connectAndWrite(const std::string& path, const std::vector<std::string>& lines,
                                                     Clock::time_point deadline) {
    auto address = unixSocketAddress(path);
    if (!address) return std::unexpected("The socket path " + path + " is too long.");
    UniqueFD fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return std::unexpected(sentence("No socket could be created", errno));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return std::unexpected(sentence("Could not connect to " + path, errno));
        if (!waitFor(fd.get(), POLLOUT, deadline)) return std::unexpected("Connecting to " + path + " timed out.");
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) return std::unexpected(sentence("Could not connect to " + path, error));
    }
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\n";
    if (auto written = writeAll(fd.get(), bytes, deadline, path); !written) return std::unexpected(written.error());
    return fd;
}

}  // namespace

std::expected<void, std::string> UnixSocketLines::send(const std::string& path, const std::vector<std::string>& lines,
                                                       double timeoutSeconds) {
    auto fd = connectAndWrite(path, lines, deadlineAfter(timeoutSeconds));
    if (!fd) return std::unexpected(fd.error());
    return {};
}

std::expected<std::string, std::string> UnixSocketLines::exchange(const std::string& path,
                                                                  const std::vector<std::string>& lines,
                                                                  size_t maxBytes, double timeoutSeconds) {
    auto deadline = deadlineAfter(timeoutSeconds);
    auto fd = connectAndWrite(path, lines, deadline);
    if (!fd) return std::unexpected(fd.error());
    ::shutdown(fd->get(), SHUT_WR);
    return readAll(fd->get(), maxBytes, deadline);
}

bool UnixSocketLines::reply(int fd, const std::string& text, double timeoutSeconds) {
    return writeAll(fd, text, deadlineAfter(timeoutSeconds), "the peer").has_value();
}

std::expected<std::vector<std::string>, std::string> UnixSocketLines::receive(int fd, size_t maxBytes,
                                                                              double timeoutSeconds) {
    auto read = readAll(fd, maxBytes, deadlineAfter(timeoutSeconds));
    if (!read) return std::unexpected(read.error());
    const auto& bytes = *read;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        if (end > start) lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace vazadar
