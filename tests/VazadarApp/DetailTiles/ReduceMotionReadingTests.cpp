#include "Vazadar/VazadarApp/DetailTiles/ReduceMotionReading.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

TEST(ReduceMotionReading, ReadsAgainAfterTwoSecondsOfJobClock) {
    bool desktop = false;
    ReduceMotionReading reading([&] { return desktop; });
    struct Step {
        double clock;
        bool desktop;
        bool expected;
        int64_t reads;
    };
    const Step steps[] = {{100, true, true, 1}, {101.5, false, true, 1}, {102, false, false, 2},
                          {103.9, true, false, 2}, {100, true, true, 3}};
    for (const auto& step : steps) {
        desktop = step.desktop;
        EXPECT_EQ(reading.enabled(step.clock), step.expected) << step.clock;
        EXPECT_EQ(reading.reads(), step.reads) << step.clock;
    }
}

}  // namespace
}  // namespace vazadar
