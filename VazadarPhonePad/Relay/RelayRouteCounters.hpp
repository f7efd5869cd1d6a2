#pragma once
// The two counters of one relay route, as the counter store keeps them.
#include <cstdint>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct RelayRouteCounters {
    // The counter the next sealed message carries; never 0.
    uint64_t nextSendCtr = 1;
    // The highest counter accepted from the peer; 0 when none was.
    uint64_t lastRecvCtr = 0;

    bool operator==(const RelayRouteCounters&) const = default;
};

// {"lastRecvCtr": N, "nextSendCtr": N}; both keys required, whole non-negative numbers.
JSON toJSON(const RelayRouteCounters& counters);
DecodeResult<RelayRouteCounters> fromJSON(const JSONIn& in, JSONTag<RelayRouteCounters>);

}  // namespace vazadar
