#pragma once
#include <cstdint>
#include <optional>

namespace vazadar {

// CPU counters of this process for the renderer's performance samples.
struct ProcessCPUCounters {
    uint64_t cpuNanoseconds = 0;
    uint64_t performanceCoreNanoseconds = 0;
    uint64_t instructions = 0;
    uint64_t cycles = 0;
    bool operator==(const ProcessCPUCounters&) const = default;

    static std::optional<ProcessCPUCounters> sample();
    // Later minus earlier per field, 0 where the later value is smaller.
    ProcessCPUCounters operator-(const ProcessCPUCounters& earlier) const;
    static double milliseconds(uint64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1000000.0; }
    static double productPerThousand(double a, double b) { return a * b / 1000.0; }
    static double ratio(uint64_t a, uint64_t b) { return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b); }
};

}  // namespace vazadar
