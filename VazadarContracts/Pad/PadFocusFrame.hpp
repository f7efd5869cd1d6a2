#pragma once
// A rectangle of a focus screen in pixels, origin top left, y growing downward.
#include <cstdint>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct PadFocusFrame {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    bool operator==(const PadFocusFrame&) const = default;
};

inline void hashInto(Hasher& h, const PadFocusFrame& f) { h.combineAll(f.x, f.y, f.width, f.height); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadFocusFrame);
