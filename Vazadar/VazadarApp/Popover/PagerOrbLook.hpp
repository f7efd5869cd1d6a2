#pragma once
// The three-colour orb of a pager thumbnail cell, from the session's activity and its
// agent's palette, and the radial gradient that fills it.
#include <cstdint>
#include <optional>
#include <vector>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

struct PagerOrbLook {
    enum class Kind { working, resting };

    struct GradientStop {
        uint32_t colour = 0;  // 0xRRGGBB
        double opacity = 0;
        double location = 0;
        bool operator==(const GradientStop&) const = default;
    };

    Kind kind = Kind::working;
    uint32_t core = 0;
    uint32_t mid = 0;
    uint32_t glow = 0;
    bool breathes = false;

    // Nothing for empty, for an activity the palette has no ramp for, or a ramp of fewer than 3.
    static std::optional<PagerOrbLook> make(SessionActivity activity, const OrbPalette& palette);

    std::vector<GradientStop> gradientStops() const;

    bool operator==(const PagerOrbLook&) const = default;
};

}  // namespace vazadar
