#pragma once
// Fits a scene's loop to the period of a character theme's animation: an exact loop of whole
// periods and whole frames where one is near, else a cross-fade.
#include <optional>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarScenes/Model/LoopKind.hpp"
#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

struct CharacterLoopFit {
    LoopKind loop = LoopKind::crossfade;
    double duration = 0;  // seconds

    bool operator==(const CharacterLoopFit&) const = default;
};

// No usable period (absent, not above 0, above 8 s): a cross-fade of at least 4 s. Otherwise
// the fewest whole periods (up to 63 tried beyond the first) that cover the scene's duration
// and last a whole number of frames at 30 frames a second.
CharacterLoopFit characterLoopFit(const Scene& scene, std::optional<double> period);

// The loop period of a theme's character animation for an activity, in seconds; frosted has
// none and ember only a few.
std::optional<double> characterLoopPeriod(KeypadTheme theme, SessionActivity activity);

}  // namespace vazadar
