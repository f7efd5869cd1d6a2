#include "VazadarPlatform/Base/NumberFormat.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vazadar {
namespace {

// Times written into ids and keys: fixed form with ".0" for whole seconds, never "8e+08".
TEST(NumberFormat, SecondsTextIsFixedAndRoundTrips) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {800000000, "800000000.0"},
        {1000, "1000.0"},
        {0, "0.0"},
        {-5, "-5.0"},
        {812345678.25, "812345678.25"},
        {800000000.1, "800000000.1"},
        {1e20, "100000000000000000000.0"},
        {0.000001, "0.000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatSeconds(c.value), c.text) << c.text;
        EXPECT_EQ(std::stod(formatSeconds(c.value)), c.value) << c.text;
    }
    EXPECT_EQ(formatSeconds(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(formatShortest(8e8), "8e+08");  // why the seconds form exists
}

}  // namespace
}  // namespace vazadar
