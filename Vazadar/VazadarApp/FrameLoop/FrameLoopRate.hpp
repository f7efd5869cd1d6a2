#pragma once
// The frame loop's tick rate for its mode, the tuning's fps, idleness and the previews wanted.
#include <cstdint>
#include <optional>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopMode.hpp"

namespace vazadar {

struct FrameLoopRate {
    static constexpr int64_t maximum = 30;
    static constexpr int64_t idleMaximum = 10;
    // Driving a keypad whose keys have not changed for `stillAfter` seconds, with nothing else
    // asking for frames: the loop only looks for time-driven change, and any input or session
    // change brings the full rate back at once.
    static constexpr int64_t still = 1;
    static constexpr double stillAfter = 1.0;
    // A running timer is kept when the new interval is this close to its own.
    static constexpr double intervalKeep = 0.0001;

    // Frames a second, 1...30; `mode` is not off.
    static int64_t pick(FrameLoopMode mode, int64_t fps, bool idle, bool popoverMirrorWanted, bool previewWanted,
                        std::optional<int64_t> paneMaxFPS);
    // A pane maximum as stored: 1...30.
    static int64_t clampPaneMax(int64_t fps);
};

}  // namespace vazadar
