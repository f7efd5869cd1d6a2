#include <gtest/gtest.h>

#include "VazadarContracts/Pad/PickerOptions.hpp"

using namespace vazadar;
using V = std::vector<int64_t>;

TEST(PickerOptionsTest, CurrentValueAppearsExactlyOnce) {
    EXPECT_EQ(holdCeilingOptions(45), (V{30, 45, 60, 120, 300, 600}));
    EXPECT_EQ(holdCeilingOptions(5), (V{30, 60, 120, 300, 600}));
    EXPECT_EQ(holdCeilingOptions(900), (V{30, 60, 120, 300, 600}));
    EXPECT_EQ(endOfTurnWaitOptions(-1), (V{0, 60, 120, 300, 600}));
    EXPECT_EQ(endOfTurnWaitOptions(90), (V{0, 60, 90, 120, 300, 600}));
    EXPECT_EQ(recencyMinuteOptions(10080), (V{30, 60, 120, 240, 480, 1440, 10080}));
    EXPECT_EQ(recencyMinuteOptions(120), (V{30, 60, 120, 240, 480, 1440}));
    EXPECT_EQ(recencyMinuteOptions(-5), (V{-5, 30, 60, 120, 240, 480, 1440}));
}

TEST(PickerOptionsTest, ShortDurationLabels) {
    const std::pair<int64_t, const char*> cases[] = {
        {45, "45 s"}, {90, "90 s"}, {60, "1 min"}, {600, "10 min"}, {0, "0 s"}, {-60, "-60 s"}, {61, "61 s"}, {120, "2 min"},
    };
    for (const auto& [seconds, label] : cases) EXPECT_EQ(shortDurationText(seconds), label);
}
