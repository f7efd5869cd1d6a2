#pragma once
// HMAC-SHA256 through OpenSSL.
#include <string>
#include <string_view>

namespace vazadar {

// The MAC of `message` under `key` as 64 lower-case hex characters; empty when OpenSSL fails.
std::string hmacSHA256Hex(std::string_view key, std::string_view message);

}  // namespace vazadar
