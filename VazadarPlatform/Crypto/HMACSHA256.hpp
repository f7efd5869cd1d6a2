#pragma once
// HMAC-SHA256 through OpenSSL.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

using HMACSHA256Code = std::array<unsigned char, 32>;

// The MAC of `message` under `key`; nothing when OpenSSL fails.
std::optional<HMACSHA256Code> hmacSHA256(std::string_view key, std::string_view message);

// The MAC of `message` under `key` as 64 lower-case hex characters; empty when OpenSSL fails.
std::string hmacSHA256Hex(std::string_view key, std::string_view message);

}  // namespace vazadar
