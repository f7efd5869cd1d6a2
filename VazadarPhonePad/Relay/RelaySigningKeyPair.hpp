#pragma once
// The Mac's long-lived Ed25519 key of the relay: it signs requests to the relay and can sign
// and check the enrolment transcripts. Copies share one immutable key. Printed only as
// "RelaySigningKeyPair(<redacted>)". Every verification answers true or false: a signature
// that is not 64 bytes, a public key that is not a valid 32-byte key, or transcript inputs of
// the wrong lengths are false.
#include <expected>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

class RelaySigningKeyPair {
public:
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    static Result<RelaySigningKeyPair> generate();
    // invalidKeyLength unless `raw` is a 32-byte private key.
    static Result<RelaySigningKeyPair> fromRawRepresentation(std::string_view raw);

    Result<SecretBytes> rawRepresentation() const;
    const std::string& publicKeyRaw() const { return key_->publicKey(); }

    // The 64-byte signature of `message`.
    Result<std::string> sign(std::string_view message) const;
    bool verify(std::string_view signature, std::string_view message) const;
    static bool verify(std::string_view signature, std::string_view message, std::string_view publicKey);

    // The offer transcript of the four values (RelayCoding::offerTranscript).
    Result<std::string> signOffer(std::string_view offerId, std::string_view macNonce, std::string_view mxPub, std::string_view pxPub) const;
    static bool verifyOffer(std::string_view signature, std::string_view offerId, std::string_view macNonce, std::string_view mxPub,
                            std::string_view pxPub, std::string_view publicKey);
    // The claim transcript of two 16-byte values (RelayCoding::claimTranscript).
    Result<std::string> signClaim(std::string_view first, std::string_view second) const;
    static bool verifyClaim(std::string_view signature, std::string_view first, std::string_view second, std::string_view publicKey);
    // The request signing message (RelayCoding::requestSigningMessage).
    Result<std::string> signRequest(std::string_view method, std::string_view path, std::string_view body, std::string_view timestamp,
                                    std::string_view nonce) const;
    static bool verifyRequest(std::string_view signature, std::string_view method, std::string_view path, std::string_view body,
                              std::string_view timestamp, std::string_view nonce, std::string_view publicKey);

    std::string description() const { return "RelaySigningKeyPair(<redacted>)"; }

private:
    explicit RelaySigningKeyPair(Ed25519Key key) : key_(std::make_shared<const Ed25519Key>(std::move(key))) {}
    std::shared_ptr<const Ed25519Key> key_;
};

std::ostream& operator<<(std::ostream& out, const RelaySigningKeyPair& pair);

}  // namespace vazadar
