#include "VazadarPhonePad/Relay/RelayEnvelopeCipher.hpp"

#include <cstdlib>
#include <limits>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayCounterStore.hpp"
#include "VazadarPhonePad/Relay/RelayKeySchedule.hpp"
#include "VazadarPhonePad/Relay/RelayRender.hpp"
#include "VazadarPlatform/Crypto/ChaCha20Poly1305.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar {

namespace {

using namespace RelayConstants;

template <class T>
using Result = std::expected<T, RelayCoreError>;

// Erases the sender's ephemeral when the seal ends, however it ends, unless it is kept.
class EphemeralUse {
public:
    EphemeralUse(const std::shared_ptr<RelayEphemeralKey>& ephemeral, bool keep) : ephemeral_(ephemeral), keep_(keep) {}
    EphemeralUse(const EphemeralUse&) = delete;
    EphemeralUse& operator=(const EphemeralUse&) = delete;
    ~EphemeralUse() {
        if (!keep_ && ephemeral_) ephemeral_->erase();
    }

private:
    const std::shared_ptr<RelayEphemeralKey>& ephemeral_;
    bool keep_;
};

// A render member that is an object must be a valid render.
Result<void> checkRender(const JSON& object) {
    const JSON* render = member(object, "render");
    if (render && render->is_object()) return RelayRender::validate(*render);
    return {};
}

// The message object with "v" 2 and "ctr", as compact canonical bytes.
Result<std::string> messageBytes(JSON message, uint64_t counter) {
    message["v"] = envelopeVersion;
    message["ctr"] = counter;
    return RelayCoding::jsonData(message);
}

Result<void> checkTimes(const JSON& object, const RelayOpenPolicy& policy) {
    const int64_t now = *policy.nowMs;
    if (policy.expectedDeadlineMs && *policy.expectedDeadlineMs < now)
        return std::unexpected(RelayCoreError::expired(*policy.expectedDeadlineMs, now));
    const JSON* request = member(object, "request");
    if (request && request->is_object())
        if (auto expires = RelayCoding::int64Value(member(*request, "expiresAtMs")); expires && *expires < now)
            return std::unexpected(RelayCoreError::expired(*expires, now));
    if (auto expires = RelayCoding::int64Value(member(object, "expiresAtMs")); expires && *expires < now)
        return std::unexpected(RelayCoreError::expired(*expires, now));
    if (auto at = RelayCoding::int64Value(member(object, "atMs"))) {
        int64_t distance = 0;
        if (__builtin_sub_overflow(*at, now, &distance) || distance == std::numeric_limits<int64_t>::min() ||
            std::llabs(distance) > policy.maxClockSkewMs)
            return std::unexpected(RelayCoreError::clockSkewExceeded(*at, now, policy.maxClockSkewMs));
    }
    return {};
}

}  // namespace

Result<RelaySealedEnvelope> RelayEnvelopeCipher::seal(RelayDirection direction, std::string_view routeId, std::string_view eid,
                                                      std::string_view ca, std::string_view mxPub, std::string_view pxPub,
                                                      const RelayStaticKeyPair& localStaticKey,
                                                      const std::shared_ptr<RelayEphemeralKey>& ephemeral, std::optional<std::string_view> pe,
                                                      int64_t exp, std::string_view nonce, std::string_view plaintext, bool retainEphemeral) {
    EphemeralUse use(ephemeral, retainEphemeral);
    if (nonce.size() != nonceBytes) return std::unexpected(RelayCoreError::invalidFieldLength("nonce"));
    if (routeId.size() != routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("route"));
    if (eid.size() != envelopeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("eid"));
    if (ca.size() != caBytes) return std::unexpected(RelayCoreError::invalidFieldLength("ca"));
    const bool answer = direction == RelayDirection::phoneToMacAnswer;
    if (!answer && pe) return std::unexpected(RelayCoreError::unexpectedPeerEphemeral());
    if (answer && (!pe || pe->size() != x25519KeyBytes)) return std::unexpected(RelayCoreError::missingPeerEphemeral());
    if (!ephemeral) return std::unexpected(RelayCoreError::ephemeralKeyErased());

    const bool fromMac = direction == RelayDirection::macToPhone;
    auto staticZ = localStaticKey.sharedSecret(fromMac ? pxPub : mxPub);
    if (!staticZ) return std::unexpected(staticZ.error());
    auto ephemeralZ = ephemeral->sharedSecret(fromMac ? pxPub : answer ? *pe : mxPub);
    if (!ephemeralZ) return std::unexpected(ephemeralZ.error());
    const std::string& ep = ephemeral->publicKeyRaw();
    auto derived = RelayKeySchedule::deriveKeys(direction, routeId, eid, ca, mxPub, pxPub, *staticZ, *ephemeralZ, ep, pe);
    if (!derived) return std::unexpected(derived.error());

    auto padded = RelayCoding::padPlaintext(plaintext);
    if (!padded) return std::unexpected(padded.error());
    const int64_t sz = padded->sealedLength;
    auto aad = RelayCoding::jsonData(RelayWireEnvelope::headerObject(routeId, eid, ca, ep, pe, exp, sz));
    if (!aad) return std::unexpected(aad.error());
    auto sealed = ChaCha20Poly1305::seal(derived->kMsg.view(), nonce, padded->bytes, *aad);
    if (!sealed) return std::unexpected(RelayCoreError::fromCrypto(sealed.error(), RelayCoreError::invalidKeyLength()));
    auto envelope = RelayWireEnvelope::make(envelopeVersion, std::string(routeId), std::string(eid), std::string(ca), ep,
                                            pe ? std::optional<std::string>(*pe) : std::nullopt, exp, sz, std::string(nonce),
                                            sealed->ciphertext + sealed->tag);
    if (!envelope) return std::unexpected(envelope.error());
    auto wire = envelope->wireJSON();
    if (!wire) return std::unexpected(wire.error());
    return RelaySealedEnvelope{std::move(*envelope),   std::move(*derived), std::move(*aad), sz - static_cast<int64_t>(aeadTagBytes),
                               std::move(*wire), retainEphemeral ? ephemeral : nullptr};
}

Result<RelaySealedEnvelope> RelayEnvelopeCipher::sealMessage(RelayDirection direction, const RelayRouteContext& context, std::string_view ca,
                                                             const JSON& plaintextObject, int64_t nowMs, RelayCounterStore& counters,
                                                             std::optional<std::string_view> pe, bool retainEphemeral) {
    if (retainEphemeral && direction != RelayDirection::macToPhone) return std::unexpected(RelayCoreError::invalidDirection(rawValue(direction)));
    if (!plaintextObject.is_object()) return std::unexpected(RelayCoreError::invalidPlaintextJSON());
    if (auto render = checkRender(plaintextObject); !render) return std::unexpected(render.error());
    auto eid = RelayCoding::randomBytes(envelopeIdBytes);
    if (!eid) return std::unexpected(eid.error());
    auto nonce = RelayCoding::randomBytes(nonceBytes);
    if (!nonce) return std::unexpected(nonce.error());
    auto exp = RelayCoding::jitteredDeadline(nowMs);
    if (!exp) return std::unexpected(exp.error());
    auto ephemeral = RelayEphemeralKey::make();
    if (!ephemeral) return std::unexpected(ephemeral.error());

    // The message must fit with the next counter before a counter is used up.
    auto next = counters.nextSendCounter(context.routeId());
    if (!next) return std::unexpected(next.error());
    auto trial = messageBytes(plaintextObject, *next);
    if (!trial) return std::unexpected(trial.error());
    if (auto fits = RelayCoding::padPlaintext(*trial); !fits) return std::unexpected(fits.error());

    auto counter = counters.reserveSendCounter(context.routeId());
    if (!counter) return std::unexpected(counter.error());
    auto plaintext = messageBytes(plaintextObject, *counter);
    if (!plaintext) return std::unexpected(plaintext.error());
    return seal(direction, context.routeId(), *eid, ca, context.mxPub(), context.pxPub(), context.localStaticKey(), *ephemeral, pe, *exp,
                *nonce, *plaintext, retainEphemeral);
}

Result<RelayOpenedEnvelope> RelayEnvelopeCipher::open(const JSON& received, RelayDirection direction, std::string_view expectedRouteId,
                                                      std::string_view mxPub, std::string_view pxPub, const RelayStaticKeyPair& localStaticKey,
                                                      const std::shared_ptr<RelayEphemeralKey>& requestEphemeral,
                                                      RelayCounterStore* counterStore, std::optional<uint64_t> lastCounter,
                                                      const RelayOpenPolicy& policy) {
    if (expectedRouteId.size() != routeIdBytes) return std::unexpected(RelayCoreError::invalidFieldLength("expectedRoute"));
    if (mxPub.size() != x25519KeyBytes || pxPub.size() != x25519KeyBytes) return std::unexpected(RelayCoreError::invalidKeyLength());
    auto envelope = RelayWireEnvelope::fromJSON(received);
    if (!envelope) return std::unexpected(envelope.error());
    if (envelope->route() != expectedRouteId) return std::unexpected(RelayCoreError::routeMismatch());
    if (policy.expectedCa && envelope->ca() != *policy.expectedCa) return std::unexpected(RelayCoreError::collapseTokenMismatch());

    const bool answer = direction == RelayDirection::phoneToMacAnswer;
    const auto& pe = envelope->pe();
    if (!answer && pe) return std::unexpected(RelayCoreError::unexpectedPeerEphemeral());
    if (answer) {
        if (!pe || !requestEphemeral) return std::unexpected(RelayCoreError::missingPeerEphemeral());
        if (requestEphemeral->isErased()) return std::unexpected(RelayCoreError::ephemeralKeyErased());
        if (*pe != requestEphemeral->publicKeyRaw()) return std::unexpected(RelayCoreError::peerEphemeralMismatch());
    }

    const bool toPhone = direction == RelayDirection::macToPhone;
    auto staticZ = localStaticKey.sharedSecret(toPhone ? mxPub : pxPub);
    if (!staticZ) return std::unexpected(staticZ.error());
    auto ephemeralZ = answer ? requestEphemeral->sharedSecret(envelope->ep()) : localStaticKey.sharedSecret(envelope->ep());
    if (!ephemeralZ) return std::unexpected(ephemeralZ.error());
    auto derived = RelayKeySchedule::deriveKeys(direction, envelope->route(), envelope->eid(), envelope->ca(), mxPub, pxPub, *staticZ,
                                                *ephemeralZ, envelope->ep(), pe ? std::optional<std::string_view>(*pe) : std::nullopt);
    if (!derived) return std::unexpected(derived.error());

    auto aad = receivedAAD(received);
    if (!aad) return std::unexpected(aad.error());
    const std::string_view ct = envelope->ct();
    const size_t split = ct.size() - aeadTagBytes;
    auto padded = ChaCha20Poly1305::open(derived->kMsg.view(), envelope->nonce(), ct.substr(0, split), ct.substr(split), *aad);
    if (!padded) return std::unexpected(RelayCoreError::aeadOpenFailed());
    auto plaintext = RelayCoding::unpadPlaintext(*padded, envelope->sz());
    if (!plaintext) return std::unexpected(plaintext.error());

    std::optional<JSON> object;
    if (auto tree = parseJSON(*plaintext); tree && tree->is_object()) object = std::move(*tree);

    std::optional<uint64_t> counter;
    std::optional<RelayReplayAcceptance> acceptance;
    const bool replayChecked = counterStore || lastCounter;
    if (!object) {
        if (policy.requireStructuredPlaintext) return std::unexpected(RelayCoreError::invalidPlaintextJSON());
        if (replayChecked) return std::unexpected(RelayCoreError::invalidCounter(0));
        if (policy.nowMs && policy.expectedDeadlineMs && *policy.expectedDeadlineMs < *policy.nowMs)
            return std::unexpected(RelayCoreError::expired(*policy.expectedDeadlineMs, *policy.nowMs));
    } else {
        if (policy.requireStructuredPlaintext) {
            auto version = RelayCoding::int64Value(member(*object, "v"));
            if (version != envelopeVersion) return std::unexpected(RelayCoreError::invalidVersion(version.value_or(-1)));
        }
        if (object->contains("ctr") || replayChecked || policy.requireStructuredPlaintext) {
            counter = RelayCoding::uint64Value(member(*object, "ctr"));
            if (!counter || *counter == 0) return std::unexpected(RelayCoreError::invalidCounter(0));
        }
        if (policy.validateRender) {
            const JSON* render = member(*object, "render");
            if (render && render->is_object()) {
                if (auto valid = RelayRender::validate(*render); !valid) return std::unexpected(valid.error());
                const JSON* stateHash = member(*object, "stateHash");
                if (stateHash && stateHash->is_string()) {
                    auto digest = RelayCoding::canonicalJSONHash(*render);
                    if (!digest) return std::unexpected(digest.error());
                    if (*digest != stateHash->get_ref<const std::string&>()) return std::unexpected(RelayCoreError::stateHashMismatch());
                }
            }
        }
        if (policy.nowMs)
            if (auto times = checkTimes(*object, policy); !times) return std::unexpected(times.error());
        if (counterStore) {
            auto accepted = counterStore->acceptReceiveCounter(*counter, envelope->route());
            if (!accepted) return std::unexpected(accepted.error());
            acceptance = *accepted;
        } else if (lastCounter) {
            auto checked = RelayReplayWindow{*lastCounter}.check(*counter);
            if (!checked) return std::unexpected(checked.error());
            acceptance = *checked;
        }
    }

    if (answer && policy.eraseRequestEphemeralOnSuccess) requestEphemeral->erase();
    return RelayOpenedEnvelope{std::move(*envelope), std::move(*derived), std::move(*aad), std::move(*plaintext),
                               std::move(object),    counter,             acceptance};
}

Result<RelayOpenedEnvelope> RelayEnvelopeCipher::open(const JSON& received, RelayDirection direction, const RelayRouteContext& context,
                                                      const std::shared_ptr<RelayEphemeralKey>& requestEphemeral,
                                                      RelayCounterStore* counterStore, const RelayOpenPolicy& policy) {
    return open(received, direction, context.routeId(), context.mxPub(), context.pxPub(), context.localStaticKey(), requestEphemeral,
                counterStore, std::nullopt, policy);
}

Result<RelayOpenedEnvelope> RelayEnvelopeCipher::openWithLastCounter(const JSON& received, RelayDirection direction,
                                                                     const RelayRouteContext& context,
                                                                     const std::shared_ptr<RelayEphemeralKey>& requestEphemeral,
                                                                     std::optional<uint64_t> lastCounter, const RelayOpenPolicy& policy) {
    return open(received, direction, context.routeId(), context.mxPub(), context.pxPub(), context.localStaticKey(), requestEphemeral,
                nullptr, lastCounter, policy);
}

Result<RelayOpenedEnvelope> RelayEnvelopeCipher::openData(std::string_view received, RelayDirection direction,
                                                          const RelayRouteContext& context,
                                                          const std::shared_ptr<RelayEphemeralKey>& requestEphemeral,
                                                          RelayCounterStore* counterStore, const RelayOpenPolicy& policy) {
    auto tree = parseJSON(received);
    if (!tree || !tree->is_object()) return std::unexpected(RelayCoreError::malformedEnvelope("top-level JSON object expected"));
    return open(*tree, direction, context, requestEphemeral, counterStore, policy);
}

Result<std::string> RelayEnvelopeCipher::receivedAAD(const JSON& received) {
    if (!received.is_object()) return std::unexpected(RelayCoreError::invalidPlaintextJSON());
    JSON header = received;
    header.erase("n");
    header.erase("ct");
    return RelayCoding::jsonData(header);
}

}  // namespace vazadar
