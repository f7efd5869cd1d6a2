#pragma once
// The small procedural gesture a session orb shows while a tool runs.
#include <cstdint>
#include <optional>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

struct ToolMotionSample {
    float primaryX = 0, primaryY = 0, primaryIntensity = 0;
    float secondaryX = 0, secondaryY = 0, secondaryIntensity = 0;
    float flash = 0, dip = 0;
    bool operator==(const ToolMotionSample&) const = default;
};

// Cycle length in seconds of a kind: live, and the demo form (60 / cycles per minute).
double toolMotionCycle(ToolKind kind);
int toolMotionDemoCyclesPerMinute(ToolKind kind);

ToolMotionSample toolMotion(std::optional<ToolKind> kind, double time, float seed);
// The demo form at a phase of the 60-second demo loop: repeats exactly every 60 seconds.
ToolMotionSample demoToolMotion(std::optional<ToolKind> kind, double phase, float seed);
ToolMotionSample toolMotion(std::optional<ToolKind> kind, double time, double demoPhase, bool live, float seed);
// Weighted average of seven samples a thirtieth of a second apart. Demo samples move the
// demo loop phase by each offset (wrapping within 0...60).
ToolMotionSample smoothedToolMotion(std::optional<ToolKind> kind, double demoPhase, bool live, double time, float seed);
// The same with the demo loop clock: its phase, moved with DemoLoopClock::advanced.
ToolMotionSample smoothedToolMotion(std::optional<ToolKind> kind, const std::optional<DemoLoopClock>& clock, bool live,
                                    double time, float seed);

struct ToolMotionDirection {
    double x = 0, y = 0;
};
// The random direction of the edit gesture in a cycle.
ToolMotionDirection toolMotionDirection(int64_t cycle, float seed);
ToolMotionDirection demoToolMotionDirection(int64_t cycle, float seed);

}  // namespace vazadar
