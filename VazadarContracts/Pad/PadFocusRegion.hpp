#pragma once
// One rectangle of a focus screen: which key image it shows and how it reacts to a touch.
#include <cstdint>

#include "VazadarContracts/Pad/PadFocus.hpp"
#include "VazadarContracts/Pad/PadFocusFrame.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PadFocusRegion {
    PadFocus::Role role = PadFocus::Role::header;
    int64_t key = 0;
    PadFocus::Touch touch = PadFocus::Touch::none;
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    // x and y raised to at least 0, width and height to at least 1.
    static PadFocusRegion make(PadFocus::Role role, int64_t key, PadFocus::Touch touch, int64_t x, int64_t y,
                               int64_t width, int64_t height);

    PadFocusFrame frame() const { return {x, y, width, height}; }
    // Strict intersection of the two rectangles.
    bool overlaps(const PadFocusRegion& other) const;

    // {"role", "key", "touch", "x", "y", "width", "height"}, role and touch as wire names.
    JSONValue json() const;

    bool operator==(const PadFocusRegion&) const = default;
};

inline void hashInto(Hasher& h, const PadFocusRegion& r) {
    h.combineAll(r.role, r.key, r.touch, r.x, r.y, r.width, r.height);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadFocusRegion);
