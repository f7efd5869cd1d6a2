#include "VazadarContracts/Pad/DemoLoopClock.hpp"

#include <cmath>
#include <limits>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

namespace {

double normalizedPhase(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    const double phase = std::fmod(std::fmod(seconds, DemoLoopClock::loopSeconds) + DemoLoopClock::loopSeconds,
                                   DemoLoopClock::loopSeconds);
    // -0.0 reads as the start of the loop.
    return phase == 0 || phase >= DemoLoopClock::loopSeconds ? 0.0 : phase;
}

// Remainder with the sign of the dividend, safe for INT64_MIN % -1.
int64_t remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

}  // namespace

DemoLoopClock DemoLoopClock::make(DemoLoopProfile profile, double phaseSeconds, int64_t loopIndex) {
    return DemoLoopClock{profile, normalizedPhase(phaseSeconds), loopIndex};
}

DemoLoopClock DemoLoopClock::atFrame(int64_t frame, double rate) {
    constexpr double maxFramesPerLoop = 4611686018427387904.0;  // 2^62: sums below cannot overflow
    double framesPerLoopDouble = std::isfinite(rate) ? std::round(rate * loopSeconds) : 0;
    if (framesPerLoopDouble == 0 || std::fabs(framesPerLoopDouble) > maxFramesPerLoop) {
        rate = framesPerSecond;
        framesPerLoopDouble = static_cast<double>(framesPerLoop);
    }
    const int64_t perLoop = static_cast<int64_t>(framesPerLoopDouble);
    const double loops = std::floor(static_cast<double>(frame) / static_cast<double>(perLoop));
    const int64_t inLoop = remainder(remainder(frame, perLoop) + perLoop, perLoop);
    return DemoLoopClock{DemoLoopProfile::hero60_v1, static_cast<double>(inLoop) / rate,
                         saturatingIntegerCast<int64_t>(loops)};
}

double DemoLoopClock::totalSeconds() const { return static_cast<double>(loopIndex) * loopSeconds + phaseSeconds; }

int64_t DemoLoopClock::frameIndex(double seconds) {
    return saturatingIntegerCast<int64_t>(std::floor(seconds * framesPerSecond));
}

double DemoLoopClock::cyclePosition(double cyclesPerLoop, double offset) const {
    const double v = offset + cyclesPerLoop * phaseSeconds / loopSeconds;
    if (!std::isfinite(v)) return 0;
    const double fraction = v - std::floor(v);
    return fraction >= 1 ? 0 : fraction;
}

DemoLoopClock DemoLoopClock::advanced(double seconds) const {
    const double total = seconds + (phaseSeconds + static_cast<double>(loopIndex) * loopSeconds);
    if (!std::isfinite(total)) return *this;
    return DemoLoopClock{profile, normalizedPhase(total), saturatingIntegerCast<int64_t>(std::floor(total / loopSeconds))};
}

}  // namespace vazadar
