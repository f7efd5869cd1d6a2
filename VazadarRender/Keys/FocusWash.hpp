#pragma once
// Frames and colours of the soft moving backgrounds of the focus screens.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

namespace FocusWash {
inline constexpr double driftPeriod = 32.0;
inline constexpr int64_t driftFrames = 32;
inline constexpr double washPeriod = 8.0;
inline constexpr int64_t washFramesPerSecond = 30;
inline constexpr int64_t washFrames = 240;
const std::set<SessionActivity>& activeStates();

int64_t driftFrame(bool still, double time);
int64_t washFrame(bool still, double time);
bool isDrifting(const std::optional<HubSummary>& summary, const SessionSnapshot& session);
std::vector<uint32_t> colours(SessionActivity activity, const OrbPalette& palette);
}  // namespace FocusWash

}  // namespace vazadar
