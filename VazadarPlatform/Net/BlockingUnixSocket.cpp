#include "VazadarPlatform/Net/BlockingUnixSocket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "VazadarPlatform/Net/UnixPeerProcess.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"

namespace vazadar {

std::expected<BlockingUnixSocket, BlockingUnixSocket::ConnectError> BlockingUnixSocket::connect(const std::string& path) {
    auto address = unixSocketAddress(path);
    if (!address) return std::unexpected(ConnectError{ConnectError::Step::path, 0});
    UniqueFD fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return std::unexpected(ConnectError{ConnectError::Step::socket, errno});
    int rc;
    do {
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return std::unexpected(ConnectError{ConnectError::Step::connect, errno});
    return BlockingUnixSocket(std::move(fd));
}

std::expected<size_t, int> BlockingUnixSocket::writeOnce(std::string_view bytes) {
    const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) return std::unexpected(errno);
    return static_cast<size_t>(sent);
}

std::expected<void, int> BlockingUnixSocket::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        return std::unexpected(sent < 0 ? errno : 0);
    }
    return {};
}

BlockingUnixSocket::Read BlockingUnixSocket::readSome(std::span<char> into, int timeoutMilliseconds) {
    pollfd item{fd_.get(), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&item, 1, timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return {Read::Status::timedOut, 0};
    const ssize_t got = ::read(fd_.get(), into.data(), into.size());
    if (got > 0) return {Read::Status::data, static_cast<size_t>(got)};
    if (got < 0 && errno == EINTR) return {Read::Status::data, 0};
    return {Read::Status::closed, 0};
}

std::optional<int32_t> BlockingUnixSocket::peerProcessID() const { return unixPeerProcessID(fd_.get()); }

}  // namespace vazadar
