#pragma once
// A listening Unix-domain stream socket for same-user local servers. It prepares its
// private folder, clears a stale socket file of ours that nobody answers, refuses to start
// while another process listens on the path, accepts on a serial queue and closes peers of
// other users.
#include <sys/types.h>
#include <sys/un.h>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "VazadarContracts/Session/SessionTrackerError.hpp"

namespace vazadar {

class SerialQueue;

// The socket address of a path of 1 to 103 UTF-8 bytes; nullopt otherwise.
std::optional<sockaddr_un> unixSocketAddress(const std::string& path);

class UnixSocketListener : public std::enable_shared_from_this<UnixSocketListener> {
public:
    static constexpr int backlog = 64;

    // `onAccept` receives each accepted descriptor (ownership passes to it); `onRejected` is
    // called after a connection from another user was closed. Both run on `queue`.
    static std::expected<std::shared_ptr<UnixSocketListener>, SessionTrackerError> listen(
        const std::string& path, SerialQueue& queue, std::function<void(int fd)> onAccept,
        std::function<void()> onRejected);

    ~UnixSocketListener();
    UnixSocketListener(const UnixSocketListener&) = delete;
    UnixSocketListener& operator=(const UnixSocketListener&) = delete;

    // Stops accepting and removes the socket file if it is still this listener's. Idempotent.
    void stop();

    const std::string& path() const { return path_; }

private:
    UnixSocketListener(std::string path, int fd, ino_t inode, SerialQueue& queue);
    void arm();
    void acceptPending();

    std::string path_;
    int fd_;
    ino_t inode_;
    SerialQueue& queue_;
    std::unique_ptr<boost::asio::posix::stream_descriptor> source_;
    std::function<void(int)> onAccept_;
    std::function<void()> onRejected_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace vazadar
