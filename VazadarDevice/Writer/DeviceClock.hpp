#pragma once
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vazadar {

// Unsigned nanosecond arithmetic that saturates instead of wrapping.
inline constexpr uint64_t satAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}
inline constexpr uint64_t satSub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
// Seconds to nanoseconds; negative and NaN give 0, huge values saturate.
inline uint64_t nanosFromSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    double ns = seconds * 1e9;
    if (ns >= 18446744073709549568.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(ns);
}
inline double secondsFromNanos(uint64_t ns) { return static_cast<double>(ns) / 1e9; }
// A configured duration as driver-clock nanoseconds; negative gives 0.
inline constexpr uint64_t nanosOf(std::chrono::nanoseconds duration) {
    return duration.count() > 0 ? static_cast<uint64_t>(duration.count()) : 0;
}
inline double secondsOf(std::chrono::nanoseconds duration) { return secondsFromNanos(nanosOf(duration)); }

// The driver clock: nanoseconds of the monotonic clock, which does not advance while the
// machine is suspended.
class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    virtual uint64_t now() = 0;
    // Blocks until now() reaches `deadline`; returns at once when it already has.
    virtual void sleep(uint64_t deadline) = 0;
};

}  // namespace vazadar
