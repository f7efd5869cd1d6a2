#pragma once
// A blocking client connection on a Unix-domain stream socket, for a worker thread that may
// wait: connect, write everything, and reads bounded by a per-wait time limit. Writes never
// raise SIGPIPE.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class BlockingUnixSocket {
public:
    struct ConnectError {
        enum class Step { path, socket, connect };
        Step step = Step::path;
        int error = 0;  // errno; 0 for an unusable path
    };
    // The outcome of one read: bytes, or why there were none.
    struct Read {
        enum class Status { data, timedOut, closed };
        Status status = Status::closed;
        size_t count = 0;
    };

    // Connects to `path` (1 to 103 UTF-8 bytes).
    static std::expected<BlockingUnixSocket, ConnectError> connect(const std::string& path);

    // Writes all of `bytes`, retrying interrupted writes; the errno of a failed write (0 for a
    // write that wrote nothing).
    std::expected<void, int> writeAll(std::string_view bytes);
    // One write call; how many bytes went, or the errno.
    std::expected<size_t, int> writeOnce(std::string_view bytes);
    // Waits up to `timeoutMilliseconds` for data (an interrupted wait starts again with the full
    // time), then reads at most `into.size()` bytes. An interrupted read reports 0 bytes of data.
    Read readSome(std::span<char> into, int timeoutMilliseconds);
    // The connected peer's process id when the kernel reports one above 0.
    std::optional<int32_t> peerProcessID() const;

    bool isOpen() const { return fd_.valid(); }
    void close() { fd_.reset(); }

private:
    explicit BlockingUnixSocket(UniqueFD fd) : fd_(std::move(fd)) {}
    UniqueFD fd_;
};

}  // namespace vazadar
