#pragma once
// Numeric host addresses read from their text forms (inet_pton).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vazadar {

// A dotted-quad IPv4 text ("192.168.0.10"); nothing for any other text.
std::optional<std::array<uint8_t, 4>> parseIPv4Address(std::string_view text);
// An IPv6 text without a zone suffix ("fe80::1", "::ffff:10.0.0.1"); nothing for any other text.
std::optional<std::array<uint8_t, 16>> parseIPv6Address(std::string_view text);

}  // namespace vazadar
