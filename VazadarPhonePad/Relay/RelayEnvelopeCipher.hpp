#pragma once
// Seals and opens relay envelopes end to end between the Mac and a phone: one static and one
// ephemeral X25519 agreement per message, the key schedule, and ChaCha20-Poly1305 over the
// padded plaintext with the header as authenticated data.
//
// Agreements per direction (local: this side's static key; eph: the sender's ephemeral; req:
// the Mac's request ephemeral an answer refers to):
//   macToPhone           seal: local*pxPub, eph*pxPub   open: local*mxPub, local*ep   no pe
//   phoneToMacAnswer     seal: local*mxPub, eph*pe      open: local*pxPub, req*ep     pe = req's public key
//   phoneToMacInitiated  seal: local*mxPub, eph*mxPub   open: local*pxPub, local*ep   no pe
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelayDirection.hpp"
#include "VazadarPhonePad/Relay/RelayEphemeralKey.hpp"
#include "VazadarPhonePad/Relay/RelayOpenPolicy.hpp"
#include "VazadarPhonePad/Relay/RelayOpenedEnvelope.hpp"
#include "VazadarPhonePad/Relay/RelayRouteContext.hpp"
#include "VazadarPhonePad/Relay/RelaySealedEnvelope.hpp"
#include "VazadarPhonePad/Relay/RelayStaticKeyPair.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class RelayCounterStore;

struct RelayEnvelopeCipher {
    template <class T>
    using Result = std::expected<T, RelayCoreError>;

    // Seals `plaintext` (padded first) with the given ephemeral key and nonce, so fixed inputs
    // give fixed bytes. Checks: nonce 12, route 16, eid 16, ca 8 bytes (invalidFieldLength);
    // pe only for, and required by, an answer. The ephemeral is kept live and returned when
    // `retainEphemeral` is set; otherwise it is erased, on failure too.
    static Result<RelaySealedEnvelope> seal(RelayDirection direction, std::string_view routeId, std::string_view eid, std::string_view ca,
                                            std::string_view mxPub, std::string_view pxPub, const RelayStaticKeyPair& localStaticKey,
                                            const std::shared_ptr<RelayEphemeralKey>& ephemeral, std::optional<std::string_view> pe,
                                            int64_t exp, std::string_view nonce, std::string_view plaintext, bool retainEphemeral);

    // Seals a message object for the route with the next send counter: a render member must
    // validate; eid, nonce, deadline (jittered from nowMs) and ephemeral are fresh. The
    // message with "v" 2 and the next counter must fit once padded before the counter is
    // reserved, so a message too large consumes none; the reserved counter then goes into the
    // sealed plaintext. Only macToPhone may keep its ephemeral (else invalidDirection).
    static Result<RelaySealedEnvelope> sealMessage(RelayDirection direction, const RelayRouteContext& context, std::string_view ca,
                                                   const JSON& plaintextObject, int64_t nowMs, RelayCounterStore& counters,
                                                   std::optional<std::string_view> pe, bool retainEphemeral);

    // Opens a received envelope object. Checks in order, each with its own error: the expected
    // route id and keys; the header (RelayWireEnvelope::fromJSON); route; ca; direction and
    // peer ephemeral; agreements and keys; authenticated decryption over the received header
    // itself (every key but "n" and "ct", so an added key fails); unpadding; structure;
    // render; times; replay. With a counter store the counter is accepted and stored there;
    // with only a last counter it is checked against it; with neither the caller must check
    // and accept it. A request ephemeral is erased only after an answer opens and the policy
    // asks for it.
    static Result<RelayOpenedEnvelope> open(const JSON& received, RelayDirection direction, std::string_view expectedRouteId,
                                            std::string_view mxPub, std::string_view pxPub, const RelayStaticKeyPair& localStaticKey,
                                            const std::shared_ptr<RelayEphemeralKey>& requestEphemeral, RelayCounterStore* counterStore,
                                            std::optional<uint64_t> lastCounter, const RelayOpenPolicy& policy);
    static Result<RelayOpenedEnvelope> open(const JSON& received, RelayDirection direction, const RelayRouteContext& context,
                                            const std::shared_ptr<RelayEphemeralKey>& requestEphemeral, RelayCounterStore* counterStore,
                                            const RelayOpenPolicy& policy);
    static Result<RelayOpenedEnvelope> openWithLastCounter(const JSON& received, RelayDirection direction, const RelayRouteContext& context,
                                                           const std::shared_ptr<RelayEphemeralKey>& requestEphemeral,
                                                           std::optional<uint64_t> lastCounter, const RelayOpenPolicy& policy);
    // The same from received bytes; bytes that are no JSON object are
    // malformedEnvelope("top-level JSON object expected").
    static Result<RelayOpenedEnvelope> openData(std::string_view received, RelayDirection direction, const RelayRouteContext& context,
                                                const std::shared_ptr<RelayEphemeralKey>& requestEphemeral, RelayCounterStore* counterStore,
                                                const RelayOpenPolicy& policy);

    // The received object without "n" and "ct", as compact JSON with sorted keys and "/"
    // unescaped.
    static Result<std::string> receivedAAD(const JSON& received);
};

}  // namespace vazadar
