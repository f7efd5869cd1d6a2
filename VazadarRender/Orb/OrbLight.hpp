#pragma once
// The light parameters of one orb at one instant, and their choreography per orb state.
#include <optional>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarRender/Orb/OrbState.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

struct FP {
    float cx = 0.5f, cy = 0.84f, cs = 0.12f, ci = 0;
    float hs = 0.36f, hi = 0;
    float floor = 0;
    float rr = 0, rw = 0.05f, ri = 0;
    float r2r = 0, r2w = 0.05f, r2i = 0;
    float l1x = 0.5f, l1y = 0.84f, l1s = 0.1f, l1i = 0;
    float l2x = 0.5f, l2y = 0.84f, l2s = 0.1f, l2i = 0;
    float ripple = 0, grain = 0, grainRate = 0.2f;
    bool operator==(const FP&) const = default;

    // The orb moved into the panel's bottom key row, widened.
    FP panelMapped(bool resting) const;
};

void hashInto(Hasher& h, const FP& p);

namespace SessionOrbLook {

inline constexpr float stoppedLevel = 0.91333336f;

FP light(OrbState state, std::optional<ToolKind> tool, const std::optional<DemoLoopClock>& demo, float time, float seed,
         float age);
// Per-state parameters before enlargement.
FP rawLight(OrbState state, std::optional<ToolKind> tool, const std::optional<DemoLoopClock>& demo, float time,
            float seed, float age);
float pulse(OrbState state, const std::optional<DemoLoopClock>& demo, float time, float seed);
FP enlarged(const FP& p);
FP banded(const FP& p, bool resting);
FP mix(const FP& a, const FP& b, bool gateGrain, float t);

// Two channels of value noise (salts a and b); `period` wraps the x lattice when above 0.
struct NoisePair {
    float a = 0, b = 0;
};
NoisePair orbNoise(float x, float y, uint32_t saltA, uint32_t saltB, int period);

}  // namespace SessionOrbLook

// The brightness factor of one hub pip: 0 for empty, else the state's pulse.
float pipBrightness(OrbState state, const std::optional<DemoLoopClock>& clock, float time, float seed);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::FP);
