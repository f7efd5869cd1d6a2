#pragma once
#include <chrono>
#include <cstdint>

#include "VazadarDevice/Writer/DeviceClock.hpp"

namespace vazadar {

class SystemClock final : public DeviceClock {
public:
    uint64_t now() override { return monotonicNow(); }
    void sleep(uint64_t deadline) override;

    static uint64_t monotonicNow();
    // The steady_clock time point for a driver-clock value (both are CLOCK_MONOTONIC).
    static std::chrono::steady_clock::time_point timePoint(uint64_t nanos);
};

}  // namespace vazadar
