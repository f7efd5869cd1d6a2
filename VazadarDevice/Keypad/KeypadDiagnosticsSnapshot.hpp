#pragma once
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The driver's health counters and the HID++ feature indices found at takeover.
struct KeypadDiagnosticsSnapshot {
    std::optional<double> ackLatencyP50;
    uint64_t ackTimeouts = 0;
    uint64_t invalidImages = 0;
    uint64_t ackRealigns = 0;
    uint64_t writeErrors = 0;
    uint64_t imagesSent = 0;
    uint64_t keepAlivesSent = 0;
    uint64_t keepAliveFailures = 0;
    uint64_t statusEvents = 0;
    std::optional<uint8_t> keepAliveIndex;
    std::optional<uint8_t> reprogIndex;
    std::optional<uint8_t> brightnessIndex;
    std::optional<bool> lastRestoreVerified;
    bool operator==(const KeypadDiagnosticsSnapshot&) const = default;
};

inline void hashInto(Hasher& h, const KeypadDiagnosticsSnapshot& v) {
    h.combineAll(v.ackLatencyP50, v.ackTimeouts, v.invalidImages, v.ackRealigns, v.writeErrors, v.imagesSent,
                 v.keepAlivesSent, v.keepAliveFailures, v.statusEvents, v.keepAliveIndex, v.reprogIndex,
                 v.brightnessIndex, v.lastRestoreVerified);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeypadDiagnosticsSnapshot);
