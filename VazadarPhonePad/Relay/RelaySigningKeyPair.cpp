#include "VazadarPhonePad/Relay/RelaySigningKeyPair.hpp"

#include <ostream>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"

namespace vazadar {

RelaySigningKeyPair::Result<RelaySigningKeyPair> RelaySigningKeyPair::generate() {
    auto key = Ed25519Key::generate();
    if (!key) return std::unexpected(RelayCoreError::fromCrypto(key.error(), RelayCoreError::invalidKeyLength()));
    return RelaySigningKeyPair(std::move(*key));
}

RelaySigningKeyPair::Result<RelaySigningKeyPair> RelaySigningKeyPair::fromRawRepresentation(std::string_view raw) {
    auto key = Ed25519Key::fromRawPrivate(raw);
    if (!key) return std::unexpected(RelayCoreError::invalidKeyLength());
    return RelaySigningKeyPair(std::move(*key));
}

RelaySigningKeyPair::Result<SecretBytes> RelaySigningKeyPair::rawRepresentation() const {
    auto raw = key_->rawPrivate();
    if (!raw) return std::unexpected(RelayCoreError::invalidKeyLength());
    return std::move(*raw);
}

RelaySigningKeyPair::Result<std::string> RelaySigningKeyPair::sign(std::string_view message) const {
    auto signature = key_->sign(message);
    if (!signature) return std::unexpected(RelayCoreError::fromCrypto(signature.error(), RelayCoreError::invalidKeyLength()));
    return std::move(*signature);
}

bool RelaySigningKeyPair::verify(std::string_view signature, std::string_view message) const {
    return verify(signature, message, publicKeyRaw());
}

bool RelaySigningKeyPair::verify(std::string_view signature, std::string_view message, std::string_view publicKey) {
    return Ed25519Key::verify(publicKey, message, signature);
}

RelaySigningKeyPair::Result<std::string> RelaySigningKeyPair::signOffer(std::string_view offerId, std::string_view macNonce,
                                                                        std::string_view mxPub, std::string_view pxPub) const {
    auto transcript = RelayCoding::offerTranscript(offerId, macNonce, mxPub, pxPub);
    if (!transcript) return std::unexpected(transcript.error());
    return sign(*transcript);
}

bool RelaySigningKeyPair::verifyOffer(std::string_view signature, std::string_view offerId, std::string_view macNonce, std::string_view mxPub,
                                      std::string_view pxPub, std::string_view publicKey) {
    auto transcript = RelayCoding::offerTranscript(offerId, macNonce, mxPub, pxPub);
    return transcript && verify(signature, *transcript, publicKey);
}

RelaySigningKeyPair::Result<std::string> RelaySigningKeyPair::signClaim(std::string_view first, std::string_view second) const {
    auto transcript = RelayCoding::claimTranscript(first, second);
    if (!transcript) return std::unexpected(transcript.error());
    return sign(*transcript);
}

bool RelaySigningKeyPair::verifyClaim(std::string_view signature, std::string_view first, std::string_view second, std::string_view publicKey) {
    auto transcript = RelayCoding::claimTranscript(first, second);
    return transcript && verify(signature, *transcript, publicKey);
}

RelaySigningKeyPair::Result<std::string> RelaySigningKeyPair::signRequest(std::string_view method, std::string_view path, std::string_view body,
                                                                          std::string_view timestamp, std::string_view nonce) const {
    return sign(RelayCoding::requestSigningMessage(method, path, body, timestamp, nonce));
}

bool RelaySigningKeyPair::verifyRequest(std::string_view signature, std::string_view method, std::string_view path, std::string_view body,
                                        std::string_view timestamp, std::string_view nonce, std::string_view publicKey) {
    return verify(signature, RelayCoding::requestSigningMessage(method, path, body, timestamp, nonce), publicKey);
}

std::ostream& operator<<(std::ostream& out, const RelaySigningKeyPair& pair) { return out << pair.description(); }

}  // namespace vazadar
