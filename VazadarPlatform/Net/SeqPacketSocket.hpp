#pragma once
// Unix SOCK_SEQPACKET sockets: one message per send, read whole by one receive.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

struct SocketFailure {
    enum class Step { socket, address, connect, listen };
    Step step = Step::socket;
    int error = 0;  // errno
    bool operator==(const SocketFailure&) const = default;
};

// One receive: `size` bytes of a message, or `ended` when the peer closed, the read side
// was shut down or the read failed; neither when nothing was waiting.
struct PacketRead {
    size_t size = 0;
    bool ended = false;
};

namespace SeqPacketSocket {

// A connected pair, both ends close-on-exec.
std::expected<std::pair<UniqueFD, UniqueFD>, SocketFailure> pair();
// Whether `path` fits a Unix socket address (not empty, under 108 bytes).
bool fitsAddress(const std::filesystem::path& path);
std::expected<UniqueFD, SocketFailure> connect(const std::filesystem::path& path);
// Binds `path`, makes it 0600 and listens.
std::expected<UniqueFD, SocketFailure> listen(const std::filesystem::path& path, int backlog);
// A close-on-exec connection, or an invalid descriptor.
UniqueFD accept(int listeningFD);
// The inode of the socket file at `path` when it is a socket (not followed) owned by us.
std::optional<uint64_t> ownSocketInode(const std::filesystem::path& path);

// Sends one message without raising SIGPIPE, retrying on EINTR; the bytes sent or errno.
std::expected<size_t, int> send(int fd, std::span<const uint8_t> bytes);
// Receives one message without blocking.
PacketRead receive(int fd, std::span<uint8_t> buffer);
// The peer's writes fail from now on and our reads see the end.
void shutdownRead(int fd);
bool isSocket(int fd);

}  // namespace SeqPacketSocket

}  // namespace vazadar
