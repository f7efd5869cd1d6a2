#pragma once
// What a phone that shades its own orbs needs of a page: per key, the orb's light parameters
// and colour ramps from the same jobs and samples the keypad uses, or the kind of key it is;
// notice and topic keys optionally as finished images.
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"
#include "VazadarRender/Keys/PreparedField.hpp"
#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

struct PhoneOrbSubsample {
    float cx = 0, cy = 0, cs = 0, ci = 0, hs = 0, hi = 0, floor = 0, rr = 0, rw = 0, ri = 0, r2r = 0, r2w = 0, r2i = 0,
          l1x = 0, l1y = 0, l1s = 0, l1i = 0, l2x = 0, l2y = 0, l2s = 0, l2i = 0, ripple = 0, grain = 0,
          grainRate = 0;
    float t = 0, k = 1;
    float du = 0, dv = 0, weight = 1;
    PhoneOrbRamp curRamp;
    std::optional<PhoneOrbRamp> prevRamp;
    bool isDemo = false;
    float demoPhaseSeconds = 0;
    int32_t rippleN1 = 6, rippleN2 = 10;
    int32_t grainN1A = 0, grainN2A = 0;
    float grainWeightA = 1;
    int32_t grainN1B = 0, grainN2B = 0;
    float grainWeightB = 0;
    bool operator==(const PhoneOrbSubsample&) const = default;
};

struct PhoneOrbLight {
    float seed = 0;
    float tail = 0;
    bool isResident = false;
    std::vector<PhoneOrbSubsample> subsamples;
    bool operator==(const PhoneOrbLight&) const = default;
};

struct PhoneOrbSlot {
    struct Orb {
        std::vector<PhoneOrbLight> lights;
        int32_t frame = 0;
        bool isStatic = false;
        uint32_t bgHex = 0x0B0908;
        float brightness = 1;
        bool operator==(const Orb&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    struct Character {
        bool operator==(const Character&) const = default;
    };
    struct Special {
        bool operator==(const Special&) const = default;
    };
    struct Other {
        bool operator==(const Other&) const = default;
    };
    std::variant<Orb, Empty, Character, Special, Other> value = Other{};
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const PhoneOrbSlot&) const = default;
};

struct PhoneFrameResolution {
    std::vector<PhoneOrbSlot> slots;                 // one per key job, in key order
    std::map<int64_t, KeyExportImage> specialKeys;  // notice and topic keys, when asked for
};

// Cycles of the two grain noise axes per 60 s loop: thinking, streaming, done and error only.
std::optional<std::pair<int32_t, int32_t>> grainLattice(OrbState state);
// The lattice a grain rate stands for when no state gives one.
std::pair<int32_t, int32_t> grainLatticeForRate(float rate);

// One subsample of a light from a field sample with its offsets and blur weight.
PhoneOrbSubsample phoneOrbSubsample(const FieldSample& sample, float du, float dv, float weight);
// Keeps one subsample when all equal the first, or all are near it (the middle one).
void collapseSubsamples(std::vector<PhoneOrbSubsample>& subsamples);

PhoneFrameResolution resolvePhoneFrame(FrostedKeypadRenderer& renderer, const PadLayout& layout, double at,
                                       const std::optional<DemoLoopClock>& clock, bool renderSpecialKeys);

}  // namespace vazadar
