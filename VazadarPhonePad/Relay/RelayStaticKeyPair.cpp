#include "VazadarPhonePad/Relay/RelayStaticKeyPair.hpp"

#include <ostream>

#include "VazadarPhonePad/Relay/RelayKeySchedule.hpp"

namespace vazadar {

RelayStaticKeyPair::Result<RelayStaticKeyPair> RelayStaticKeyPair::generate() {
    auto key = X25519Key::generate();
    if (!key) return std::unexpected(RelayCoreError::fromCrypto(key.error(), RelayCoreError::invalidKeyLength()));
    return RelayStaticKeyPair(std::move(*key));
}

RelayStaticKeyPair::Result<RelayStaticKeyPair> RelayStaticKeyPair::fromRawRepresentation(std::string_view raw) {
    auto key = X25519Key::fromRawPrivate(raw);
    if (!key) return std::unexpected(RelayCoreError::invalidKeyLength());
    return RelayStaticKeyPair(std::move(*key));
}

RelayStaticKeyPair::Result<SecretBytes> RelayStaticKeyPair::rawRepresentation() const {
    auto raw = key_->rawPrivate();
    if (!raw) return std::unexpected(RelayCoreError::invalidKeyLength());
    return std::move(*raw);
}

RelayStaticKeyPair::Result<SecretBytes> RelayStaticKeyPair::sharedSecret(std::string_view peerPublicKey) const {
    return RelayKeySchedule::sharedSecret(*key_, peerPublicKey);
}

std::ostream& operator<<(std::ostream& out, const RelayStaticKeyPair& pair) { return out << pair.description(); }

}  // namespace vazadar
