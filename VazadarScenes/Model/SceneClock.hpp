#pragma once
// The clock every demo scene is written on: seconds from the scene's start at 30 frames a
// second, scene time 0 being a fixed date.
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

inline constexpr double sceneFramesPerSecond = 30.0;
// 2025-12-03 07:36:00 UTC.
inline constexpr Date sceneEpoch{786440160.0};

// The date of scene time t (or of an offset t from the epoch).
constexpr Date sceneDate(double t) { return Date{sceneEpoch.secondsSinceReferenceDate + t}; }

}  // namespace vazadar
