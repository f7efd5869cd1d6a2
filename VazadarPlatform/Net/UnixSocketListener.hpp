#pragma once
// A listening Unix-domain stream socket for same-user local servers. It prepares its
// private folder, clears a stale socket file of ours that nobody answers, refuses to start
// while another process listens on the path, accepts on a serial queue and closes peers of
// other users.
#include <sys/types.h>
#include <sys/un.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class SerialQueue;

// The socket address of a path of 1 to 103 UTF-8 bytes; nullopt otherwise.
std::optional<sockaddr_un> unixSocketAddress(const std::string& path);

class UnixSocketListener : public std::enable_shared_from_this<UnixSocketListener> {
public:
    // Hook clients arrive in bursts; the kernel caps this at net.core.somaxconn.
    static constexpr int backlog = 4096;
    // After a failed accept (descriptor table full and the like) the listener waits this long
    // before it tries again instead of spinning on a socket that stays readable.
    static constexpr double defaultAcceptRetryDelay = 0.1;
    // Connections accepted per turn: the queue reads the connections it already has between
    // turns instead of draining the whole backlog first.
    static constexpr int maxAcceptsPerTurn = 8;

    // Why listening did not start: what was found at the path, or the failing call and its
    // error text.
    struct Error {
        std::string message;
        bool operator==(const Error&) const = default;
    };

    // `onAccept` receives each accepted descriptor; `onRejected` is called after a
    // connection from another user was closed. Both run on `queue`.
    static std::expected<std::shared_ptr<UnixSocketListener>, Error> listen(const std::string& path, SerialQueue& queue,
                                                                           std::function<void(UniqueFD)> onAccept,
                                                                           std::function<void()> onRejected);

    ~UnixSocketListener();
    UnixSocketListener(const UnixSocketListener&) = delete;
    UnixSocketListener& operator=(const UnixSocketListener&) = delete;

    // Stops accepting and removes the socket file if it is still this listener's. Idempotent.
    void stop();

    // Called on the queue once per episode of failed accepts (until one succeeds again), with
    // the error text.
    void setOnAcceptError(std::function<void(const std::string&)> onAcceptError);
    void setAcceptRetryDelay(double seconds);
    // Leaves new connections in the kernel's backlog until resume(). On the queue.
    void pause();
    void resume();
    // Accept calls that failed for another reason than an interrupted or aborted peer.
    uint64_t failedAccepts() const { return failedAccepts_.load(); }

    const std::string& path() const { return path_; }

private:
    UnixSocketListener(std::string path, UniqueFD fd, ino_t inode, SerialQueue& queue);
    enum class AcceptTurn { drained, more, failed };

    // Waits for a connection in the backlog.
    void arm();
    // Runs a turn soon, behind the work already queued.
    void postTurn();
    // Accepts a turn's connections, then waits, posts the next turn or, after a failure,
    // tries again only after the retry delay.
    void acceptTurn();
    // Accepts up to maxAcceptsPerTurn connections.
    AcceptTurn acceptPending();

    std::string path_;
    UniqueFD fd_;
    ino_t inode_;
    SerialQueue& queue_;
    // Waits for readiness on fd_ without owning it: released, never closed.
    std::unique_ptr<boost::asio::posix::stream_descriptor> source_;
    std::function<void(UniqueFD)> onAccept_;
    std::function<void()> onRejected_;
    std::function<void(const std::string&)> onAcceptError_;
    double acceptRetryDelay_ = defaultAcceptRetryDelay;
    bool acceptFailing_ = false;
    bool waiting_ = false;
    bool turnPosted_ = false;
    bool retryPending_ = false;
    bool paused_ = false;
    std::atomic<uint64_t> failedAccepts_{0};
    std::atomic<bool> cancelled_{false};
};

}  // namespace vazadar
