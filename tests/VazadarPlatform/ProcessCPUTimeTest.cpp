#include "VazadarPlatform/System/ProcessCPUTime.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace vazadar {
namespace {

uint64_t clockCPU() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

TEST(ProcessCPUTimeTest, GrowsWithWorkDone) {
    auto before = processCPUNanoseconds();
    ASSERT_TRUE(before);
    // Spin until the process clock has moved 50 ms of CPU time.
    const uint64_t start = clockCPU();
    volatile uint64_t sink = 0;
    while (clockCPU() - start < 50000000ull) sink = sink + 1;
    auto after = processCPUNanoseconds();
    ASSERT_TRUE(after);
    EXPECT_GE(*after, *before + 25000000ull);
}

}  // namespace
}  // namespace vazadar
