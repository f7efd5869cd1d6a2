#pragma once
// An Ed25519 signing key (RFC 8032) with raw 32-byte private (seed) and public forms.
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarPlatform/Crypto/RawKeyPair.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

class Ed25519Key {
public:
    static constexpr size_t keyBytes = RawKeyPair::keyBytes;
    static constexpr size_t signatureBytes = 64;

    static std::expected<Ed25519Key, CryptoError> generate();
    // invalidLength unless `raw` is 32 bytes.
    static std::expected<Ed25519Key, CryptoError> fromRawPrivate(std::string_view raw);

    std::expected<SecretBytes, CryptoError> rawPrivate() const { return pair_.rawPrivate(); }
    const std::string& publicKey() const { return pair_.publicKey(); }

    // The 64-byte signature of `message`.
    std::expected<std::string, CryptoError> sign(std::string_view message) const;

    // True only when `signature` is a valid signature of `message` by the 32-byte `publicKey`;
    // keys and signatures of other sizes are false.
    static bool verify(std::string_view publicKey, std::string_view message, std::string_view signature);

private:
    explicit Ed25519Key(RawKeyPair pair) : pair_(std::move(pair)) {}
    RawKeyPair pair_;
};

// Writes "Ed25519Key(<redacted>)".
std::ostream& operator<<(std::ostream& out, const Ed25519Key& key);

}  // namespace vazadar
