#pragma once
// SHA-256 through OpenSSL's EVP interface.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

using SHA256Digest = std::array<unsigned char, 32>;

// The digest of `bytes`; nothing when OpenSSL fails.
std::optional<SHA256Digest> sha256(std::string_view bytes);
// The digest of the parts one after another, as if joined.
std::optional<SHA256Digest> sha256(std::initializer_list<std::string_view> parts);

// The digest as 64 lowercase hex characters; empty when OpenSSL fails.
std::string sha256Hex(std::string_view bytes);

}  // namespace vazadar
