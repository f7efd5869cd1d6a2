#pragma once
// An X25519 key-agreement key (RFC 7748) with raw 32-byte private and public forms.
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarPlatform/Crypto/RawKeyPair.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

class X25519Key {
public:
    static constexpr size_t keyBytes = RawKeyPair::keyBytes;

    static std::expected<X25519Key, CryptoError> generate();
    // invalidLength unless `raw` is 32 bytes.
    static std::expected<X25519Key, CryptoError> fromRawPrivate(std::string_view raw);

    std::expected<SecretBytes, CryptoError> rawPrivate() const { return pair_.rawPrivate(); }
    const std::string& publicKey() const { return pair_.publicKey(); }

    // The 32-byte shared secret with the holder of `peerPublicKey`. invalidLength unless the
    // peer key is 32 bytes; lowOrderPoint when the curve gives no secret or an all-zero one
    // (a low-order peer point).
    std::expected<SecretBytes, CryptoError> agree(std::string_view peerPublicKey) const;

private:
    explicit X25519Key(RawKeyPair pair) : pair_(std::move(pair)) {}
    RawKeyPair pair_;
};

// Writes "X25519Key(<redacted>)".
std::ostream& operator<<(std::ostream& out, const X25519Key& key);

}  // namespace vazadar
