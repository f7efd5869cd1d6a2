#pragma once
// The core script's clocks: wall time and a monotonic clock that does not advance while the
// system sleeps, both in milliseconds with fraction. Tests hand in their own readers.
#include <functional>

namespace vazadar {

class ClockHost {
public:
    using Reader = std::function<double()>;

    // The system's clocks.
    ClockHost() = default;
    ClockHost(Reader wallMs, Reader monoMs) : wall_(std::move(wallMs)), mono_(std::move(monoMs)) {}

    // Milliseconds since the Unix epoch.
    double wallMs() const { return wall_ ? wall_() : systemWallMs(); }
    // Milliseconds of CLOCK_MONOTONIC.
    double monoMs() const { return mono_ ? mono_() : systemMonoMs(); }

    static double systemWallMs();
    static double systemMonoMs();

private:
    Reader wall_;
    Reader mono_;
};

}  // namespace vazadar
