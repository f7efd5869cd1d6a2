#pragma once
// A snapshot of the services server's counters.
#include <cstdint>

namespace vazadar {

struct ServicesCounters {
    // Hand-shakes accepted.
    int64_t authenticated = 0;
    // Peers refused for their user id.
    int64_t rejectedPeerUID = 0;
    // Hand-shakes refused: malformed hellos, mismatches, failed authentication and non-UTF-8
    // lines before a welcome.
    int64_t rejectedHello = 0;
    // Request lines received after a welcome, those answered "draining" included.
    int64_t requestsHandled = 0;

    bool operator==(const ServicesCounters&) const = default;
};

}  // namespace vazadar
