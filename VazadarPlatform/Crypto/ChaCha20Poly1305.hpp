#pragma once
// The ChaCha20-Poly1305 AEAD (RFC 8439): 32-byte key, 12-byte nonce, 16-byte tag.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"

namespace vazadar {

struct ChaCha20Poly1305 {
    static constexpr size_t keyBytes = 32;
    static constexpr size_t nonceBytes = 12;
    static constexpr size_t tagBytes = 16;

    struct Sealed {
        std::string ciphertext;  // as long as the plaintext
        std::string tag;         // 16 bytes
        bool operator==(const Sealed&) const = default;
    };

    // invalidLength for a key, nonce of the wrong size.
    static std::expected<Sealed, CryptoError> seal(std::string_view key, std::string_view nonce, std::string_view plaintext,
                                                   std::string_view additionalData);
    // The plaintext, or authenticationFailed when the ciphertext, tag or additional data was
    // changed (no byte of the plaintext is given out then); invalidLength for a key, nonce or
    // tag of the wrong size.
    static std::expected<std::string, CryptoError> open(std::string_view key, std::string_view nonce, std::string_view ciphertext,
                                                        std::string_view tag, std::string_view additionalData);
};

}  // namespace vazadar
