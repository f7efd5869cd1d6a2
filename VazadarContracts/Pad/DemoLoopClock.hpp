#pragma once
// The clock of the 60-second demo loop.
#include <cstdint>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class DemoLoopProfile { hero60_v1 };

template <>
struct RawValueNames<DemoLoopProfile> {
    static constexpr std::string_view typeName = "DemoLoopProfile";
    static constexpr RawValueTable<DemoLoopProfile, 1> table{{{DemoLoopProfile::hero60_v1, "hero60_v1"}}};
};

struct DemoLoopClock {
    static constexpr double loopSeconds = 60.0;
    static constexpr double framesPerSecond = 30.0;
    static constexpr int64_t framesPerLoop = 1800;

    DemoLoopProfile profile = DemoLoopProfile::hero60_v1;
    double phaseSeconds = 0;  // 0 <= phase < 60 when built by the operations below
    int64_t loopIndex = 0;    // whole loops since the origin; negative before it

    // The phase is normalised into 0...60; a non-finite phase counts as 0.
    static DemoLoopClock make(DemoLoopProfile profile, double phaseSeconds, int64_t loopIndex);
    // From a whole frame counter. A rate that is not finite, whose loop would have no
    // frames, or whose frame count per loop does not fit, counts as 30 frames a second.
    static DemoLoopClock atFrame(int64_t frame, double framesPerSecond);

    double totalSeconds() const;
    // floor(seconds x 30), saturated to the 64-bit range; NaN gives 0.
    static int64_t frameIndex(double seconds);
    // Fractional part, in [0, 1), of offset + cyclesPerLoop x phase / 60; 0 for non-finite input.
    double cyclePosition(double cyclesPerLoop, double offset) const;
    // A non-finite advance leaves the clock unchanged; a loop index beyond the 64-bit
    // range saturates.
    DemoLoopClock advanced(double seconds) const;

    bool operator==(const DemoLoopClock& other) const {
        return phaseSeconds == other.phaseSeconds && loopIndex == other.loopIndex;
    }
};

inline void hashInto(Hasher& h, const DemoLoopClock& clock) {
    h.combineAll(toString(clock.profile), clock.phaseSeconds, clock.loopIndex);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::DemoLoopClock);
