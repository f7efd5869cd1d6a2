#pragma once
// What opening a relay message gives.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarPhonePad/Relay/RelayDerivedKeys.hpp"
#include "VazadarPhonePad/Relay/RelayReplayWindow.hpp"
#include "VazadarPhonePad/Relay/RelayWireEnvelope.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

struct RelayOpenedEnvelope {
    RelayWireEnvelope envelope;
    RelayDerivedKeys derived;
    std::string aad;
    // The plaintext after unpadding.
    std::string plaintext;
    // The plaintext when it is a JSON object.
    std::optional<JSON> plaintextObject;
    // The plaintext's "ctr", when it was read.
    std::optional<uint64_t> counter;
    // What the replay check found, when a counter store or last counter was given.
    std::optional<RelayReplayAcceptance> replayAcceptance;
};

}  // namespace vazadar
