#pragma once
// A row of the hero motion timeline as a scripted session snapshot.
#include <cstdint>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarDemoTimeline/HeroMotionTimeline.hpp"

namespace vazadar {

// id "m" + the row's index, the row's agent, title, status and texts, since the row's sinceMs
// on the scene clock; the provider is not used.
SessionSnapshot heroMotionSnapshot(const HeroMotionTimeline::Session& row, int64_t slot);

}  // namespace vazadar
