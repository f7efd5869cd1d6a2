#pragma once
// The twelve colours of one split focus render (0xRRGGBB), derived from an agent's orb palette.
#include <cstdint>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct SplitPalette {
    static constexpr uint32_t allowColour = 0x2EB85C;

    uint32_t ground = 0;
    uint32_t cardTop = 0;
    uint32_t cardBottom = 0;
    uint32_t ink = 0;
    uint32_t dim = 0;
    uint32_t faint = 0;
    uint32_t hair = 0;
    uint32_t accent = 0;
    uint32_t allow = allowColour;
    uint32_t deny = 0;
    uint32_t picked = 0;
    uint32_t onFill = 0;

    // The palette of one agent from its orb palette.
    static SplitPalette make(const OrbPalette& palette);
    // a + t × (b − a) per channel, rounded half away from zero and clamped; top bytes ignored.
    static uint32_t mix(uint32_t a, uint32_t b, double t);

    bool operator==(const SplitPalette&) const = default;
};

inline void hashInto(Hasher& h, const SplitPalette& p) {
    h.combineAll(p.ground, p.cardTop, p.cardBottom, p.ink, p.dim, p.faint, p.hair, p.accent, p.allow, p.deny, p.picked,
                 p.onFill);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SplitPalette);
