#pragma once
// The text messages the client sends on the relay's WebSocket, written with sorted keys and
// "/" unescaped. Nothing when a message cannot be composed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar::RelayOutboundMessages {

// {"resume": cursors}.
std::optional<std::string> resume(const JSON& cursors);
// "host_register" with the fingerprint trimmed and lower-cased (nothing unless it is then 64
// characters) and the name trimmed ("Computer" when empty).
std::optional<std::string> hostRegister(std::string_view macId, const std::optional<std::pair<std::string, std::string>>& info);
std::optional<std::string> ack(std::string_view routeText, int64_t seq);
std::optional<std::string> tunnelData(std::string_view tunnelId, uint64_t seq, std::string_view ct);
// "reason" only when given and not empty.
std::optional<std::string> tunnelClose(std::string_view tunnelId, const std::optional<std::string>& reason);

}  // namespace vazadar::RelayOutboundMessages
