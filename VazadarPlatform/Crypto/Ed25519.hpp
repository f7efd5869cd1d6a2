#pragma once
// Ed25519 signature checks (RFC 8032) through OpenSSL's EVP interface.
#include <string_view>

namespace vazadar {

// True when `signature` (64 bytes) signs `message` under the raw 32-byte `publicKey`; false
// for any other length, an unusable key or a signature that does not verify.
bool ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature);

}  // namespace vazadar
