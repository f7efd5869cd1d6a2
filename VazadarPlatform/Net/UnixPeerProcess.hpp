#pragma once
// The process at the other end of a connected Unix-domain socket (SO_PEERCRED).
#include <cstdint>
#include <optional>

namespace vazadar {

// The peer's process id; nothing when it cannot be read or is not above 0.
std::optional<int32_t> unixPeerProcessID(int fd);

}  // namespace vazadar
