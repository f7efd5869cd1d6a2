#pragma once
// The Mac's long-lived X25519 key of the relay (a route's local static key). Copies share
// one immutable key. Printed only as "RelayStaticKeyPair(<redacted>)".
#include <expected>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"

namespace vazadar {

class RelayStaticKeyPair {
public:
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    // A fresh random key; randomGenerationFailed when the generator fails.
    static Result<RelayStaticKeyPair> generate();
    // invalidKeyLength unless `raw` is a 32-byte private key.
    static Result<RelayStaticKeyPair> fromRawRepresentation(std::string_view raw);

    // The 32-byte raw private key.
    Result<SecretBytes> rawRepresentation() const;
    // The 32-byte raw public key.
    const std::string& publicKeyRaw() const { return key_->publicKey(); }
    const X25519Key& key() const { return *key_; }

    // The agreement with a peer's raw public key (RelayKeySchedule::sharedSecret).
    Result<SecretBytes> sharedSecret(std::string_view peerPublicKey) const;

    std::string description() const { return "RelayStaticKeyPair(<redacted>)"; }

private:
    explicit RelayStaticKeyPair(X25519Key key) : key_(std::make_shared<const X25519Key>(std::move(key))) {}
    std::shared_ptr<const X25519Key> key_;
};

std::ostream& operator<<(std::ostream& out, const RelayStaticKeyPair& pair);

}  // namespace vazadar
