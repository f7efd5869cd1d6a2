#include "VazadarPhonePad/Relay/RelayEphemeralKey.hpp"

#include <ostream>

#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayKeySchedule.hpp"

namespace vazadar {

RelayEphemeralKey::Result<std::shared_ptr<RelayEphemeralKey>> RelayEphemeralKey::adopt(std::expected<X25519Key, CryptoError> key) {
    if (!key) return std::unexpected(RelayCoreError::fromCrypto(key.error(), RelayCoreError::invalidKeyLength()));
    auto raw = key->rawPrivate();
    if (!raw) return std::unexpected(RelayCoreError::invalidKeyLength());
    return std::make_shared<RelayEphemeralKey>(Construction{}, std::move(*raw), key->publicKey());
}

RelayEphemeralKey::Result<std::shared_ptr<RelayEphemeralKey>> RelayEphemeralKey::make() { return adopt(X25519Key::generate()); }

RelayEphemeralKey::Result<std::shared_ptr<RelayEphemeralKey>> RelayEphemeralKey::fromRawRepresentation(std::string_view raw) {
    return adopt(X25519Key::fromRawPrivate(raw));
}

RelayEphemeralKey::~RelayEphemeralKey() { erase(); }

bool RelayEphemeralKey::isErased() const {
    std::lock_guard guard(lock_);
    return rawBuffer_.empty();
}

void RelayEphemeralKey::erase() {
    std::lock_guard guard(lock_);
    rawBuffer_.erase();
}

RelayEphemeralKey::Result<SecretBytes> RelayEphemeralKey::sharedSecret(std::string_view peerPublicKey) const {
    if (peerPublicKey.size() != RelayConstants::x25519KeyBytes) return std::unexpected(RelayCoreError::invalidKeyLength());
    std::lock_guard guard(lock_);
    if (rawBuffer_.empty()) return std::unexpected(RelayCoreError::ephemeralKeyErased());
    auto key = X25519Key::fromRawPrivate(rawBuffer_.view());
    if (!key) return std::unexpected(RelayCoreError::invalidKeyLength());
    return RelayKeySchedule::sharedSecret(*key, peerPublicKey);
}

RelayEphemeralKey::Result<SecretBytes> RelayEphemeralKey::consumeSharedSecret(std::string_view peerPublicKey) {
    auto secret = sharedSecret(peerPublicKey);
    erase();
    return secret;
}

std::string RelayEphemeralKey::description() const {
    return std::string("RelayEphemeralKey(erased: ") + (isErased() ? "true" : "false") + ")";
}

std::ostream& operator<<(std::ostream& out, const RelayEphemeralKey& key) { return out << key.description(); }

}  // namespace vazadar
