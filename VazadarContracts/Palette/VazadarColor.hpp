#pragma once
// One sRGB colour of the fixed key palette.
#include <cstdint>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct VazadarColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    // From 0xRRGGBB.
    static constexpr VazadarColor hex(uint32_t rgb) {
        return VazadarColor{static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                            static_cast<uint8_t>(rgb & 0xFF)};
    }
    constexpr uint32_t rgb() const { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b}; }

    bool operator==(const VazadarColor&) const = default;
};

inline void hashInto(Hasher& h, const VazadarColor& c) { h.combineAll(c.r, c.g, c.b); }

// {"r": 0...255, "g": ..., "b": ...}
JSON toJSON(const VazadarColor& colour);
DecodeResult<VazadarColor> fromJSON(const JSONIn& in, JSONTag<VazadarColor>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::VazadarColor);
