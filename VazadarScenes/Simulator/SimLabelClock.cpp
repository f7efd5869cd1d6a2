#include "VazadarScenes/Simulator/SimLabelClock.hpp"

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Simulator/KeypadSimClip.hpp"
#include "VazadarScenes/Simulator/SimKeypadFrames.hpp"

namespace vazadar {

double SimLabelClock::gridLabelTime(std::string_view variant, double t) {
    const auto frames = SimKeypadFrames::of(variant);
    if (!frames) return t;
    if (!frames->introEndA && !frames->introEndB) return 0;
    // Scene times are frame / 30, so a frame at the steady start compares equal to it.
    const auto steadyStart = static_cast<double>(frames->steadyStart);
    if (t >= steadyStart / sceneFramesPerSecond) return (steadyStart - 1) / sceneFramesPerSecond;
    return t;
}

double SimLabelClock::focusLabelTime(std::string_view variant, double t) {
    const auto clip = KeypadSimClip::named(variant);
    if (clip && clip->loop) return 0;
    return t;
}

std::optional<double> SimLabelClock::loopLabelTime(const KeypadSimClip& clip) {
    if (!clip.loop) return std::nullopt;
    if (clip.surface == KeypadSimClip::Surface::focus) return 0.0;
    return gridLabelTime(clip.sceneID, static_cast<double>(clip.sceneFrameStart) / sceneFramesPerSecond);
}

}  // namespace vazadar
