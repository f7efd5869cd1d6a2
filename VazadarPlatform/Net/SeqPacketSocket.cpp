#include "VazadarPlatform/Net/SeqPacketSocket.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vazadar::SeqPacketSocket {

namespace {
bool fillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, text.c_str(), text.size());
    return true;
}

std::unexpected<SocketFailure> failure(SocketFailure::Step step, int error) {
    return std::unexpected(SocketFailure{step, error});
}
}  // namespace

std::expected<std::pair<UniqueFD, UniqueFD>, SocketFailure> pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return failure(SocketFailure::Step::socket, errno);
    return std::pair{UniqueFD(fds[0]), UniqueFD(fds[1])};
}

bool fitsAddress(const std::filesystem::path& path) {
    sockaddr_un addr;
    return fillAddress(path, addr);
}

std::expected<UniqueFD, SocketFailure> connect(const std::filesystem::path& path) {
    sockaddr_un addr;
    if (!fillAddress(path, addr)) return failure(SocketFailure::Step::address, ENAMETOOLONG);
    UniqueFD fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) return failure(SocketFailure::Step::socket, errno);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return failure(SocketFailure::Step::connect, errno);
    return fd;
}

std::expected<UniqueFD, SocketFailure> listen(const std::filesystem::path& path, int backlog) {
    sockaddr_un addr;
    if (!fillAddress(path, addr)) return failure(SocketFailure::Step::address, ENAMETOOLONG);
    UniqueFD fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) return failure(SocketFailure::Step::socket, errno);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd.get(), backlog) != 0)
        return failure(SocketFailure::Step::listen, errno);
    return fd;
}

UniqueFD accept(int listeningFD) { return UniqueFD(::accept4(listeningFD, nullptr, nullptr, SOCK_CLOEXEC)); }

std::optional<uint64_t> ownSocketInode(const std::filesystem::path& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
    return st.st_ino;
}

std::expected<size_t, int> send(int fd, std::span<const uint8_t> bytes) {
    ssize_t n;
    do {
        n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::unexpected(errno);
    return static_cast<size_t>(n);
}

PacketRead receive(int fd, std::span<uint8_t> buffer) {
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n > 0) return {static_cast<size_t>(n), false};
    return {0, n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)};
}

void shutdownRead(int fd) { ::shutdown(fd, SHUT_RD); }

bool isSocket(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace vazadar::SeqPacketSocket
