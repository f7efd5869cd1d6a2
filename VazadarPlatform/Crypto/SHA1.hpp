#pragma once
// SHA-1 through OpenSSL's EVP interface, for protocols that name it (the WebSocket accept value).
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

using SHA1Digest = std::array<unsigned char, 20>;

// The digest of `bytes`; nothing when OpenSSL fails.
std::optional<SHA1Digest> sha1(std::string_view bytes);

}  // namespace vazadar
