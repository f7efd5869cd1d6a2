#include "VazadarPlatform/Net/UnixSocketListener.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Net/FDTransport.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {

std::string errorText(int error) { return std::strerror(error); }

std::unexpected<UnixSocketListener::Error> failure(std::string message) {
    return std::unexpected(UnixSocketListener::Error{std::move(message)});
}

// The folder: created 0700, a real folder of ours, then tightened to exactly 0700.
std::expected<void, UnixSocketListener::Error> prepareSocketFolder(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = ".";
    if (auto ok = preparePrivateFolder(dir); !ok) return failure(ok.error());
    return {};
}

// A file already at the path: only a socket of ours that nobody answers is removed.
std::expected<void, UnixSocketListener::Error> removeStaleSocket(const std::string& path, const sockaddr_un& address) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) {
        if (errno == ENOENT) return {};
        return failure("lstat " + path + ": " + errorText(errno));
    }
    if (!S_ISSOCK(existing.st_mode)) return failure(path + " exists and is not a socket");
    if (existing.st_uid != ::getuid()) return failure(path + " exists and belongs to another user");
    UniqueFD probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!probe) return failure("socket: " + errorText(errno));
    int rc = ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_un));
    int connectError = errno;
    probe.reset();
    if (rc == 0) return failure("another process is listening on " + path);
    if (connectError != ECONNREFUSED) return failure("probe " + path + ": " + errorText(connectError));
    // Only the file that was probed: one put in its place meanwhile is left for bind to meet.
    struct stat again {};
    if (::lstat(path.c_str(), &again) != 0) return {};
    if (!S_ISSOCK(again.st_mode) || again.st_ino != existing.st_ino || again.st_dev != existing.st_dev) return {};
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure("remove stale " + path + ": " + errorText(errno));
    return {};
}

}  // namespace

std::optional<sockaddr_un> unixSocketAddress(const std::string& path) {
    if (path.empty() || path.size() > 103) return std::nullopt;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

UnixSocketListener::UnixSocketListener(std::string path, UniqueFD fd, ino_t inode, SerialQueue& queue)
    : path_(std::move(path)), fd_(std::move(fd)), inode_(inode), queue_(queue) {}

UnixSocketListener::~UnixSocketListener() { stop(); }

std::expected<std::shared_ptr<UnixSocketListener>, UnixSocketListener::Error> UnixSocketListener::listen(
    const std::string& path, SerialQueue& queue, std::function<void(UniqueFD)> onAccept, std::function<void()> onRejected) {
    ignoreSIGPIPE();
    if (path.empty()) return failure("empty socket path");
    auto address = unixSocketAddress(path);
    if (!address) return failure("socket path longer than 103 bytes");
    if (auto ok = prepareSocketFolder(path); !ok) return std::unexpected(ok.error());
    if (auto ok = removeStaleSocket(path, *address); !ok) return std::unexpected(ok.error());

    UniqueFD fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return failure("socket: " + errorText(errno));
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        int error = errno;
        fd.reset();
        if (error == EADDRINUSE) return failure("another process is listening on " + path);
        return failure("bind " + path + ": " + errorText(error));
    }
    struct stat bound {};
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &bound) != 0 || ::listen(fd.get(), backlog) != 0) {
        int error = errno;
        fd.reset();
        ::unlink(path.c_str());
        return failure("listen on " + path + ": " + errorText(error));
    }
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);

    int raw = fd.get();
    std::shared_ptr<UnixSocketListener> listener(new UnixSocketListener(path, std::move(fd), bound.st_ino, queue));
    listener->onAccept_ = std::move(onAccept);
    listener->onRejected_ = std::move(onRejected);
    queue.sync([&] {
        listener->source_ = std::make_unique<boost::asio::posix::stream_descriptor>(queue.context(), raw);
        listener->arm();
    });
    return listener;
}

void UnixSocketListener::setOnAcceptError(std::function<void(const std::string&)> onAcceptError) {
    queue_.sync([&] { onAcceptError_ = std::move(onAcceptError); });
}

void UnixSocketListener::setAcceptRetryDelay(double seconds) {
    queue_.sync([&] { acceptRetryDelay_ = seconds; });
}

void UnixSocketListener::pause() {
    VAZADAR_DCHECK_ON(queue_);
    paused_ = true;
}

void UnixSocketListener::resume() {
    VAZADAR_DCHECK_ON(queue_);
    if (!paused_) return;
    paused_ = false;
    // The backlog is tried at once; an armed wait goes on by itself.
    if (!waiting_) postTurn();
}

void UnixSocketListener::arm() {
    VAZADAR_DCHECK_ON(queue_);
    if (cancelled_ || !source_ || paused_ || waiting_ || retryPending_ || turnPosted_) return;
    waiting_ = true;
    std::weak_ptr<UnixSocketListener> weak = weak_from_this();
    source_->async_wait(boost::asio::posix::stream_descriptor::wait_read, [weak](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self) return;
        self->waiting_ = false;
        if (ec) return;
        self->acceptTurn();
    });
}

void UnixSocketListener::postTurn() {
    VAZADAR_DCHECK_ON(queue_);
    if (turnPosted_ || cancelled_) return;
    turnPosted_ = true;
    std::weak_ptr<UnixSocketListener> weak = weak_from_this();
    queue_.async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->turnPosted_ = false;
        self->acceptTurn();
    });
}

void UnixSocketListener::acceptTurn() {
    VAZADAR_DCHECK_ON(queue_);
    if (cancelled_ || paused_ || retryPending_) return;
    switch (acceptPending()) {
    case AcceptTurn::drained:
        arm();
        return;
    case AcceptTurn::more:
        // Behind the work queued meanwhile, such as reads of the connections just accepted.
        if (!paused_) postTurn();
        return;
    case AcceptTurn::failed: break;
    }
    retryPending_ = true;
    std::weak_ptr<UnixSocketListener> weak = weak_from_this();
    queue_.asyncAfter(acceptRetryDelay_, [weak] {
        auto later = weak.lock();
        if (!later) return;
        later->retryPending_ = false;
        later->arm();
    });
}

UnixSocketListener::AcceptTurn UnixSocketListener::acceptPending() {
    VAZADAR_DCHECK_ON(queue_);
    for (int turn = 0; turn < maxAcceptsPerTurn && !cancelled_ && !paused_;) {
        UniqueFD client(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client) {
            int error = errno;
            if (error == EINTR || error == ECONNABORTED) continue;
            if (error == EAGAIN || error == EWOULDBLOCK) return AcceptTurn::drained;
            ++failedAccepts_;
            if (!acceptFailing_) {
                acceptFailing_ = true;
                if (onAcceptError_) onAcceptError_("accept on " + path_ + ": " + errorText(error));
            }
            return AcceptTurn::failed;
        }
        ++turn;
        acceptFailing_ = false;
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::getuid()) {
            client.reset();
            if (onRejected_) onRejected_();
            continue;
        }
        if (onAccept_) onAccept_(std::move(client));
    }
    return AcceptTurn::more;
}

void UnixSocketListener::stop() {
    if (cancelled_.exchange(true)) return;
    queue_.sync([this] {
        if (source_) {
            source_->release();  // cancels the wait; fd_ still owns the descriptor
            source_.reset();
        }
        fd_.reset();
    });
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode_) ::unlink(path_.c_str());
}

}  // namespace vazadar
