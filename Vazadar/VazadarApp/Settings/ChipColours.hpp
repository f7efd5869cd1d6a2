#pragma once
// The colours of activity chips drawn from an agent's orb palette, as 0xRRGGBB.
#include <cstdint>
#include <optional>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

struct ChipColours {
    ChipColours() = delete;

    static constexpr uint32_t glowFallback = 0x2A2420;

    // The tag colour of the dark or the light set; none when that set lacks the activity (the
    // theme's faint colour stands in; the other set is never consulted).
    static std::optional<uint32_t> tag(const OrbPalette& palette, SessionActivity activity, bool dark);
    // The palette's own glow, else the reference palette's, else 0x2A2420.
    static uint32_t glow(const OrbPalette& palette, SessionActivity activity);
};

}  // namespace vazadar
