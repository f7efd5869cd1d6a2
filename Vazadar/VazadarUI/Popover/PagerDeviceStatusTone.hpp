#pragma once
// The state a segment of the pager's device status button shows.
#include <cstdint>
#include <optional>

namespace vazadar {

enum class PagerDeviceStatusTone : int64_t { disabled = 0, disconnected = 1, connected = 2, released = 3 };

inline std::optional<PagerDeviceStatusTone> pagerDeviceStatusTone(int64_t raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return PagerDeviceStatusTone(raw);
}

}  // namespace vazadar
