#pragma once
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The key-image writer's statistics.
struct DeviceStats {
    double committedFPS = 0;  // frames committed during the last second
    uint64_t committedFrames = 0;
    uint64_t droppedFrames = 0;
    uint64_t rejectedImages = 0;
    uint64_t retries = 0;
    std::optional<double> lastAckLatency;  // seconds; absent until the first acknowledgement

    static constexpr DeviceStats zero() { return DeviceStats{}; }

    bool operator==(const DeviceStats&) const = default;
};

inline void hashInto(Hasher& h, const DeviceStats& v) {
    h.combineAll(v.committedFPS, v.committedFrames, v.droppedFrames, v.rejectedImages, v.retries, v.lastAckLatency);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::DeviceStats);
