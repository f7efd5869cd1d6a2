#pragma once
// The replay rule of a relay route: received counters must strictly increase. A counter at
// or below the last accepted one is refused even when it was never seen; gaps of any size
// are accepted and reported.
#include <cstdint>
#include <expected>

#include "VazadarPhonePad/Relay/RelayCoreError.hpp"

namespace vazadar {

// What accepting a counter found.
struct RelayReplayAcceptance {
    uint64_t counter = 0;
    uint64_t previousLastCounter = 0;
    // Counters never seen between the two: counter - previousLastCounter - 1.
    uint64_t skippedCount = 0;
    // More than RelayConstants::largeGapThreshold apart: 64 or more counters skipped.
    bool isLargeGap = false;

    bool operator==(const RelayReplayAcceptance&) const = default;
};

struct RelayReplayWindow {
    // The highest counter accepted so far; 0 when none was.
    uint64_t lastCounter = 0;

    // invalidCounter(0) for 0, replayedCounter(counter, last) at or below lastCounter;
    // otherwise the acceptance, the window unchanged.
    std::expected<RelayReplayAcceptance, RelayCoreError> check(uint64_t counter) const;
    // The same, and on success the counter becomes lastCounter.
    std::expected<RelayReplayAcceptance, RelayCoreError> accept(uint64_t counter);

    bool operator==(const RelayReplayWindow&) const = default;
};

}  // namespace vazadar
