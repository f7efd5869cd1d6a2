#include "VazadarPhonePad/Relay/RelayKeySchedule.hpp"

#include <algorithm>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayProtocolLabels.hpp"
#include "VazadarPlatform/Crypto/HKDFSHA256.hpp"
#include "VazadarPlatform/Crypto/X25519Key.hpp"

namespace vazadar {

namespace {

constexpr size_t keyBytes = RelayConstants::x25519KeyBytes;

bool allZero(const SecretBytes& bytes) {
    return std::all_of(bytes.span().begin(), bytes.span().end(), [](unsigned char b) { return b == 0; });
}

}  // namespace

RelayKeySchedule::Result<SecretBytes> RelayKeySchedule::sharedSecret(const X25519Key& privateKey, std::string_view peerPublicKey) {
    if (peerPublicKey.size() != keyBytes) return std::unexpected(RelayCoreError::invalidKeyLength());
    auto secret = privateKey.agree(peerPublicKey);
    if (!secret) return std::unexpected(RelayCoreError::fromCrypto(secret.error(), RelayCoreError::lowOrderPoint()));
    if (secret->size() != keyBytes || allZero(*secret)) return std::unexpected(RelayCoreError::lowOrderPoint());
    return std::move(*secret);
}

RelayKeySchedule::Result<SecretBytes> RelayKeySchedule::sharedSecret(std::string_view privateRaw, std::string_view publicRaw) {
    if (privateRaw.size() != keyBytes || publicRaw.size() != keyBytes) return std::unexpected(RelayCoreError::invalidKeyLength());
    auto key = X25519Key::fromRawPrivate(privateRaw);
    if (!key) return std::unexpected(RelayCoreError::invalidKeyLength());
    return sharedSecret(*key, publicRaw);
}

RelayKeySchedule::Result<SecretBytes> RelayKeySchedule::hkdf(std::string_view inputKeyMaterial, std::string_view salt, std::string_view info,
                                                             size_t length) {
    auto output = HKDFSHA256::deriveKey(inputKeyMaterial, salt, info, length);
    if (!output) return std::unexpected(RelayCoreError::fromCrypto(output.error(), RelayCoreError::invalidFieldLength("hkdf")));
    return std::move(*output);
}

RelayKeySchedule::Result<RelayDerivedKeys> RelayKeySchedule::deriveKeys(RelayDirection direction, std::string_view routeId,
                                                                        std::string_view eid, std::string_view ca, std::string_view mxPub,
                                                                        std::string_view pxPub, const SecretBytes& staticZ,
                                                                        const SecretBytes& ephemeralZ, std::string_view ep,
                                                                        std::optional<std::string_view> pe) {
    using namespace RelayConstants;
    if (routeId.size() != routeIdBytes || eid.size() != envelopeIdBytes || ca.size() != caBytes || mxPub.size() != keyBytes ||
        pxPub.size() != keyBytes || ep.size() != keyBytes || staticZ.size() != keyBytes || ephemeralZ.size() != keyBytes)
        return std::unexpected(RelayCoreError::invalidFieldLength("deriveKeys"));
    if (allZero(staticZ) || allZero(ephemeralZ)) return std::unexpected(RelayCoreError::lowOrderPoint());

    std::string transcript(RelayProtocolLabels::base);
    transcript += static_cast<char>(rawValue(direction));
    transcript.append(routeId).append(eid).append(ca).append(mxPub).append(pxPub);
    if (direction == RelayDirection::phoneToMacAnswer) {
        if (!pe || pe->size() != keyBytes) return std::unexpected(RelayCoreError::missingPeerEphemeral());
        transcript.append(*pe);
    } else if (pe) {
        return std::unexpected(RelayCoreError::unexpectedPeerEphemeral());
    }
    transcript.append(ep);

    std::string salt = RelayCoding::sha256(transcript);
    auto kAuth = hkdf(staticZ.view(), salt, RelayProtocolLabels::authenticationKey, keyBytes);
    if (!kAuth) return std::unexpected(kAuth.error());
    SecretBytes messageInput(ephemeralZ.size() + kAuth->size());
    std::copy(ephemeralZ.span().begin(), ephemeralZ.span().end(), messageInput.data());
    std::copy(kAuth->span().begin(), kAuth->span().end(), messageInput.data() + ephemeralZ.size());
    auto kMsg = hkdf(messageInput.view(), salt, RelayProtocolLabels::messageKey, keyBytes);
    if (!kMsg) return std::unexpected(kMsg.error());
    return RelayDerivedKeys{SecretBytes(staticZ.view()), SecretBytes(ephemeralZ.view()), std::move(salt), std::move(*kAuth),
                            std::move(*kMsg)};
}

}  // namespace vazadar
