#pragma once
// A client connection on a Unix-domain stream socket to a same-user peer: trust checks of the
// socket file that never follow a final link, one non-blocking connect, readiness waits on a
// serial queue, and sends that never raise SIGPIPE.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <boost/asio/posix/stream_descriptor.hpp>

namespace vazadar {

class SerialQueue;

class UnixStreamSocket : public std::enable_shared_from_this<UnixStreamSocket> {
public:
    // The result of one receive or send: a byte count, or -1 with the error number.
    struct Transfer {
        ssize_t count = 0;
        int error = 0;
        bool wouldBlock() const;
    };

    // The socket is ours, not a link; its folder is ours, not a link, and closed to group and others.
    static bool isTrusted(const std::string& path);

    // A non-blocking, close-on-exec connection to `path` whose peer runs under our user id.
    // Anything but an immediate connect (EINPROGRESS and EAGAIN included) is a failure: null.
    static std::shared_ptr<UnixStreamSocket> connect(const std::string& path, SerialQueue& queue);

    ~UnixStreamSocket();
    UnixStreamSocket(const UnixStreamSocket&) = delete;
    UnixStreamSocket& operator=(const UnixStreamSocket&) = delete;

    Transfer receive(std::span<char> into);
    Transfer send(std::string_view bytes);

    // Calls `ready` once on the queue when the socket becomes readable or writable; a closed
    // socket never calls it. One wait of each kind at a time.
    void waitReadable(std::function<void()> ready);
    void waitWritable(std::function<void()> ready);

    // Cancels the waits and closes the descriptor. Idempotent; on the queue.
    void close();
    bool isOpen() const { return open_; }
    int descriptor() const;

private:
    UnixStreamSocket(int fd, SerialQueue& queue);

    boost::asio::posix::stream_descriptor stream_;
    bool open_ = true;
    bool writeWaiting_ = false;
};

}  // namespace vazadar
