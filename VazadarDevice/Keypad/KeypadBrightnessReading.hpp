#pragma once
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct KeypadBrightnessReading {
    uint16_t current = 0;
    std::optional<uint16_t> minimum;
    std::optional<uint16_t> maximum;
    std::optional<uint16_t> original;
    bool operator==(const KeypadBrightnessReading&) const = default;
};

inline void hashInto(Hasher& h, const KeypadBrightnessReading& v) {
    h.combineAll(v.current, v.minimum, v.maximum, v.original);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::KeypadBrightnessReading);
