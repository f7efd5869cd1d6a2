#pragma once
// HMAC-SHA256 through OpenSSL.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

// The 32-byte MAC of `message` under `key`; nothing when OpenSSL fails.
std::optional<SHA256Digest> hmacSHA256(std::string_view key, std::string_view message);

// The MAC of `message` under `key` as 64 lower-case hex characters; empty when OpenSSL fails.
std::string hmacSHA256Hex(std::string_view key, std::string_view message);

}  // namespace vazadar
