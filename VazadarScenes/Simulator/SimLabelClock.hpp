#pragma once
// The time the keys' time labels show in a simulator scene: the labels of a steady scene never
// advance, and a scene with decisions freezes them at its last intro frame once it loops.
#include <optional>
#include <string_view>

namespace vazadar {

struct KeypadSimClip;

struct SimLabelClock {
    // Label seconds at scene time t of a grid or focus variant.
    static double gridLabelTime(std::string_view variant, double t);
    static double focusLabelTime(std::string_view variant, double t);
    // The fixed label time of a looping clip; none for a clip that plays once.
    static std::optional<double> loopLabelTime(const KeypadSimClip& clip);
};

}  // namespace vazadar
