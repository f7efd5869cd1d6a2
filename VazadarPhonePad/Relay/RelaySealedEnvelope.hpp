#pragma once
// What sealing a relay message gives: the envelope, its keys, the exact bytes it
// authenticates and the envelope as sent.
#include <cstdint>
#include <memory>
#include <string>

#include "VazadarPhonePad/Relay/RelayDerivedKeys.hpp"
#include "VazadarPhonePad/Relay/RelayEphemeralKey.hpp"
#include "VazadarPhonePad/Relay/RelayWireEnvelope.hpp"

namespace vazadar {

struct RelaySealedEnvelope {
    RelayWireEnvelope envelope;
    RelayDerivedKeys derived;
    std::string aad;
    int64_t paddedPlaintextLen = 0;  // sz - 16
    std::string wireJson;
    // The sender's ephemeral key, still live, when the caller kept it for an answer.
    std::shared_ptr<RelayEphemeralKey> retainedEphemeral;
};

}  // namespace vazadar
