#pragma once
// One envelope the relay delivered, from a WebSocket "env" message or a long-poll item.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarPhonePad/Relay/RelayWireEnvelope.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct AwayRelayInboundFrame {
    int64_t seq = 0;
    std::string routeId;  // 16 bytes
    std::string eid;      // 16 bytes
    RelayWireEnvelope envelope;
    bool replay = false;

    // Nothing unless "seq" is an integer, "route" and "eid" are base64url of 16 bytes and
    // "envelope" is an envelope object; "replay" counts only as a real boolean.
    static std::optional<AwayRelayInboundFrame> fromJSON(const JSON& object);

    bool operator==(const AwayRelayInboundFrame&) const = default;
};

}  // namespace vazadar
