#pragma once
// The two keys of one relay message: an X25519 agreement with the peer's static key and one
// with an ephemeral key, a transcript of everything that names the message, and HKDF-SHA256
// over both. The message key mixes in the authentication key, so it depends on the long-term
// and the per-message agreement alike; the salt hashes the transcript, so every header field
// and the direction change both keys.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayDerivedKeys.hpp"
#include "VazadarPhonePad/Relay/RelayDirection.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

class X25519Key;

struct RelayKeySchedule {
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    // The 32-byte shared secret of `privateKey` and the peer's raw public key:
    // invalidKeyLength for a peer key that is not 32 bytes, lowOrderPoint when the agreement
    // fails or gives all zeros (a low-order peer point).
    static Result<SecretBytes> sharedSecret(const X25519Key& privateKey, std::string_view peerPublicKey);
    // The same from a raw private key; invalidKeyLength unless both keys are 32 bytes.
    static Result<SecretBytes> sharedSecret(std::string_view privateRaw, std::string_view publicRaw);

    // HKDF-SHA256 (RFC 5869) of `length` bytes.
    static Result<SecretBytes> hkdf(std::string_view inputKeyMaterial, std::string_view salt, std::string_view info, size_t length);

    // The transcript: "vazadar-relay/2", the direction byte, route id (16), eid (16), ca (8),
    // mxPub (32), pxPub (32), pe (32, answers only) and ep (32); salt = SHA-256 of it;
    // kAuth = HKDF(staticZ, salt, "vazadar-relay/2/auth"); kMsg = HKDF(ephemeralZ + kAuth, salt,
    // "vazadar-relay/2/msg"). Checks in order: lengths (invalidFieldLength("deriveKeys")),
    // all-zero secrets (lowOrderPoint), then pe: an answer needs a 32-byte one
    // (missingPeerEphemeral), the other directions refuse one (unexpectedPeerEphemeral).
    static Result<RelayDerivedKeys> deriveKeys(RelayDirection direction, std::string_view routeId, std::string_view eid,
                                               std::string_view ca, std::string_view mxPub, std::string_view pxPub,
                                               const SecretBytes& staticZ, const SecretBytes& ephemeralZ, std::string_view ep,
                                               std::optional<std::string_view> pe);
};

}  // namespace vazadar
