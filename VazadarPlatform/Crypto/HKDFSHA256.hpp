#pragma once
// HKDF with SHA-256 (RFC 5869) through OpenSSL's EVP_KDF "HKDF".
#include <cstddef>
#include <expected>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

struct HKDFSHA256 {
    static constexpr size_t hashBytes = 32;
    // The longest output of one expansion: 255 blocks of the hash.
    static constexpr size_t maxOutputBytes = 255 * hashBytes;

    // The 32-byte pseudorandom key. An empty salt stands for 32 zero bytes.
    static std::expected<SecretBytes, CryptoError> extract(std::string_view salt, std::string_view inputKeyMaterial);
    // `length` bytes of output keying material; invalidLength for 0 or above maxOutputBytes.
    static std::expected<SecretBytes, CryptoError> expand(std::string_view pseudoRandomKey, std::string_view info, size_t length);
    // Extract, then expand.
    static std::expected<SecretBytes, CryptoError> deriveKey(std::string_view inputKeyMaterial, std::string_view salt,
                                                             std::string_view info, size_t length);
};

}  // namespace vazadar
