#include "VazadarSessions/Transport/UnixSocketListener.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Net/FDTransport.hpp"

namespace vazadar {

namespace {

std::string errorText(int error) { return std::strerror(error); }

std::unexpected<SessionTrackerError> failure(std::string message) {
    return std::unexpected(SessionTrackerError::listenerFailed(std::move(message)));
}

}  // namespace

std::optional<sockaddr_un> unixSocketAddress(const std::string& path) {
    if (path.empty() || path.size() > 103) return std::nullopt;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

UnixSocketListener::UnixSocketListener(std::string path, int fd, ino_t inode, SerialQueue& queue)
    : path_(std::move(path)), fd_(fd), inode_(inode), queue_(queue) {}

UnixSocketListener::~UnixSocketListener() { stop(); }

std::expected<std::shared_ptr<UnixSocketListener>, SessionTrackerError> UnixSocketListener::listen(
    const std::string& path, SerialQueue& queue, std::function<void(int)> onAccept, std::function<void()> onRejected) {
    ignoreSIGPIPE();
    if (path.empty()) return failure("empty socket path");
    auto address = unixSocketAddress(path);
    if (!address) return failure("socket path longer than 103 bytes");

    // The folder: created 0700, a real folder of ours, then tightened to exactly 0700.
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = ".";
    if (auto ok = ensurePrivateDirectory(dir); !ok) {
        std::error_code ec;
        if (!std::filesystem::exists(dir, ec)) return failure("cannot create " + dir.string() + ": " + ok.error());
        return failure(dir.string() + " is not a directory owned by this user");
    }
    struct stat dirInfo {};
    if (::lstat(dir.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode) || dirInfo.st_uid != ::getuid())
        return failure(dir.string() + " is not a directory owned by this user");
    if ((dirInfo.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return failure("chmod " + dir.string() + ": " + errorText(errno));

    // A file already at the path: only a socket of ours that nobody answers is removed.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) return failure(path + " exists and is not a socket");
        if (existing.st_uid != ::getuid()) return failure(path + " exists and belongs to another user");
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return failure("socket: " + errorText(errno));
        int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un));
        int connectError = errno;
        ::close(probe);
        if (rc == 0) return failure("another process is listening on " + path);
        if (connectError != ECONNREFUSED) return failure("probe " + path + ": " + errorText(connectError));
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure("remove stale " + path + ": " + errorText(errno));
    } else if (errno != ENOENT) {
        return failure("lstat " + path + ": " + errorText(errno));
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failure("socket: " + errorText(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EADDRINUSE) return failure("another process is listening on " + path);
        return failure("bind " + path + ": " + errorText(error));
    }
    struct stat bound {};
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &bound) != 0 || ::listen(fd, backlog) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return failure("listen on " + path + ": " + errorText(error));
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);

    std::shared_ptr<UnixSocketListener> listener(new UnixSocketListener(path, fd, bound.st_ino, queue));
    listener->onAccept_ = std::move(onAccept);
    listener->onRejected_ = std::move(onRejected);
    queue.sync([&] {
        listener->source_ = std::make_unique<boost::asio::posix::stream_descriptor>(queue.context(), fd);
        listener->arm();
    });
    return listener;
}

void UnixSocketListener::arm() {
    if (cancelled_ || !source_) return;
    std::weak_ptr<UnixSocketListener> weak = weak_from_this();
    source_->async_wait(boost::asio::posix::stream_descriptor::wait_read, [weak](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self || self->cancelled_ || ec) return;
        self->acceptPending();
        self->arm();
    });
}

void UnixSocketListener::acceptPending() {
    while (!cancelled_) {
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::getuid()) {
            ::close(client);
            if (onRejected_) onRejected_();
            continue;
        }
        if (onAccept_) onAccept_(client);
        else ::close(client);
    }
}

void UnixSocketListener::stop() {
    if (cancelled_.exchange(true)) return;
    auto closeSource = [this] {
        if (source_) {
            boost::system::error_code ignored;
            source_->close(ignored);  // closes the listening descriptor
            source_.reset();
        } else if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    };
    queue_.sync(closeSource);
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode_) ::unlink(path_.c_str());
}

}  // namespace vazadar
