#pragma once

namespace vazadar {

// Durations, in seconds, of a tile's travel from one key to another.
struct KeyTravelTiming {
    static constexpr double duration = 0.8;
    static constexpr double textFadeOut = 0.25;
    static constexpr double textFadeIn = 0.35;
    // A press arriving less than this after a key's content changed belongs to the
    // previous occupant. Computed in doubles: 0.8 - 0.35 is 0.45000000000000007.
    static constexpr double handoverWindow() { return duration - textFadeIn; }
};

}  // namespace vazadar
