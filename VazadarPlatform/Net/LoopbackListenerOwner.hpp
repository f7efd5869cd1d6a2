#pragma once
// Who listens on a loopback TCP port, from /proc/net/tcp and /proc/net/tcp6, so a token is
// only handed to a listener run by this user.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vazadar {

// The user id of the socket listening on `port` that takes connections to 127.0.0.1 (bound to
// 127.0.0.1 or to every address), from the text of a /proc/net/tcp or tcp6 table.
std::optional<uint32_t> parseLoopbackListenerOwner(std::string_view table, uint16_t port);
// The same from this machine's tables; nothing when no such listener is found.
std::optional<uint32_t> loopbackListenerOwner(uint16_t port);

}  // namespace vazadar
