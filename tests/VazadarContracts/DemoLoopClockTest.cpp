#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/DemoLoopPeriodTable.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

constexpr auto hero = DemoLoopProfile::hero60_v1;
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DemoLoopClockTest, PhaseIsNormalised) {
    struct Case {
        double in, phase;
    };
    for (const auto& c : {Case{60, 0}, Case{-0.5, 59.5}, Case{61, 1}, Case{-1, 59}, Case{0, 0}, Case{-60, 0},
                          Case{125.25, 5.25}}) {
        const auto clock = DemoLoopClock::make(hero, c.in, 7);
        EXPECT_NEAR(clock.phaseSeconds, c.phase, 1e-12) << c.in;
        EXPECT_EQ(clock.loopIndex, 7) << c.in;  // never adjusted
    }
    for (double bad : {nan, inf, -inf}) EXPECT_EQ(DemoLoopClock::make(hero, bad, 2).phaseSeconds, 0) << bad;
}

TEST(DemoLoopClockTest, FromFrameCounter) {
    struct Case {
        int64_t frame;
        int64_t loop;
        double phase;
    };
    for (const auto& c : {Case{1800, 1, 0}, Case{-1, -1, 1799.0 / 30}, Case{0, 0, 0}, Case{45, 0, 1.5},
                          Case{3601, 2, 1.0 / 30}, Case{-1800, -1, 0}, Case{-1801, -2, 1799.0 / 30}}) {
        const auto clock = DemoLoopClock::atFrame(c.frame, 30);
        EXPECT_EQ(clock.loopIndex, c.loop) << c.frame;
        EXPECT_EQ(clock.phaseSeconds, c.phase) << c.frame;
    }
    EXPECT_EQ(DemoLoopClock::atFrame(120, 60), DemoLoopClock::make(hero, 2, 0));
}

TEST(DemoLoopClockTest, FrameRatesWithoutAUsableLoopFallBackToThirty) {
    for (double rate : {0.0, -0.0, 1.0 / 200, -1.0 / 200, nan, inf, -inf, 1e300}) {
        for (int64_t frame : {int64_t{0}, int64_t{1801}, int64_t{-1}, std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()}) {
            EXPECT_EQ(DemoLoopClock::atFrame(frame, rate), DemoLoopClock::atFrame(frame, 30)) << rate << " " << frame;
        }
    }
    const auto last = DemoLoopClock::atFrame(std::numeric_limits<int64_t>::max(), 30);
    EXPECT_GE(last.phaseSeconds, 0);
    EXPECT_LT(last.phaseSeconds, 60);
    // A rate of -1/60 has a loop of -1 frame; the extreme frame must not trap.
    const auto odd = DemoLoopClock::atFrame(std::numeric_limits<int64_t>::min(), -1.0 / 60);
    EXPECT_TRUE(std::isfinite(odd.phaseSeconds));
}

TEST(DemoLoopClockTest, FrameIndexAndTotal) {
    EXPECT_EQ(DemoLoopClock::frameIndex(2.0), 60);
    EXPECT_EQ(DemoLoopClock::frameIndex(59.999), 1799);
    EXPECT_EQ(DemoLoopClock::frameIndex(-0.01), -1);
    EXPECT_EQ(DemoLoopClock::frameIndex(nan), 0);
    EXPECT_EQ(DemoLoopClock::frameIndex(inf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(DemoLoopClock::frameIndex(-1e300), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(DemoLoopClock::make(hero, 1.5, -2).totalSeconds(), -118.5);
}

TEST(DemoLoopClockTest, Advancing) {
    struct Case {
        int64_t loop;
        double phase, by;
        int64_t expectedLoop;
        double expectedPhase;
    };
    for (const auto& c : {Case{0, 30, 61, 1, 31}, Case{0, 30, -31, -1, 59}, Case{3, 59.5, 0, 3, 59.5},
                          Case{3, 59.5, 0.5, 4, 0}}) {
        const auto clock = DemoLoopClock::make(hero, c.phase, c.loop).advanced(c.by);
        EXPECT_EQ(clock.loopIndex, c.expectedLoop) << c.by;
        EXPECT_NEAR(clock.phaseSeconds, c.expectedPhase, 1e-12) << c.by;
    }
    const auto start = DemoLoopClock::make(hero, 12, 4);
    for (double bad : {nan, inf, -inf}) EXPECT_EQ(start.advanced(bad), start) << bad;
    const auto far = start.advanced(1e300);
    EXPECT_EQ(far.loopIndex, std::numeric_limits<int64_t>::max());
    EXPECT_GE(far.phaseSeconds, 0);
    EXPECT_LT(far.phaseSeconds, 60);
}

TEST(DemoLoopClockTest, CyclePositionLoopsSeamlessly) {
    const auto start = DemoLoopClock::make(hero, 0, 0);
    const auto end = DemoLoopClock::make(hero, 60, 0);
    EXPECT_EQ(start.cyclePosition(7, 0.25), end.cyclePosition(7, 0.25));
    EXPECT_DOUBLE_EQ(DemoLoopClock::make(hero, 15, 0).cyclePosition(2, 0.25), 0.75);
    EXPECT_DOUBLE_EQ(DemoLoopClock::make(hero, 30, 0).cyclePosition(1, -0.75), 0.75);
    const double tiny = DemoLoopClock::make(hero, 0, 0).cyclePosition(0, -1e-20);
    EXPECT_GE(tiny, 0);
    EXPECT_LT(tiny, 1);
    EXPECT_EQ(start.cyclePosition(nan, 0), 0);
    EXPECT_EQ(start.cyclePosition(1, inf), 0);
}

TEST(DemoLoopClockTest, EqualityIgnoresNothingStored) {
    EXPECT_EQ(DemoLoopClock::make(hero, 1, 2), DemoLoopClock::make(hero, 61, 2));
    EXPECT_NE(DemoLoopClock::make(hero, 1, 2), DemoLoopClock::make(hero, 1, 3));
    EXPECT_NE(DemoLoopClock::make(hero, 1, 2), DemoLoopClock::make(hero, 1.5, 2));
    DemoLoopClock zero, negativeZero;
    negativeZero.phaseSeconds = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<DemoLoopClock>{}(zero), std::hash<DemoLoopClock>{}(negativeZero));
    EXPECT_NE(std::hash<DemoLoopClock>{}(zero), std::hash<DemoLoopClock>{}(DemoLoopClock::make(hero, 0, 1)));
}

TEST(DemoLoopClockTest, ProfileJSON) {
    EXPECT_EQ(decodeJSON<DemoLoopProfile>("\"hero60_v1\"").value(), hero);
    EXPECT_EQ(encodeJSON(hero).value(), "\"hero60_v1\"");
    for (const char* bad : {"\"hero60_v2\"", "\"Hero60_v1\"", "\"\"", "60"}) EXPECT_FALSE(decodeJSON<DemoLoopProfile>(bad)) << bad;
}

TEST(DemoLoopPeriodTableTest, SnapToLoop) {
    struct Case {
        double period;
        int64_t cycles;
        double snapped;
    };
    for (const auto& c : {Case{25, 2, 30.0}, Case{40, 2, 30.0}, Case{100, 1, 60.0}, Case{0.5, 120, 0.5},
                          Case{7, 9, 60.0 / 9}, Case{60, 1, 60.0}, Case{30, 2, 30.0}, Case{0, 1, 60.0},
                          Case{-5, 1, 60.0}, Case{nan, 1, 60.0}, Case{inf, 1, 60.0}, Case{1e-300, 1, 60.0},
                          Case{std::numeric_limits<double>::denorm_min(), 1, 60.0}}) {
        const SnappedPeriod s = DemoLoopPeriodTable::snapToLoop(c.period);
        EXPECT_EQ(s.cycles, c.cycles) << c.period;
        EXPECT_EQ(s.period, c.snapped) << c.period;
    }
    // Small but representable periods still snap.
    EXPECT_EQ(DemoLoopPeriodTable::snapToLoop(1e-9).cycles, 60000000000);
}

TEST(DemoLoopPeriodTableTest, Modulations) {
    using H = DemoLoopPeriodTable::Hero60V1;
    EXPECT_EQ(H::modulations().size(), 8u);
    for (double x : {0.0, 1.0, 123.0, nan}) EXPECT_EQ(H::modulation("docs-site", x), (H::UIDModulation{15, 15}));
    EXPECT_EQ(H::modulation("design-system", 3), (H::UIDModulation{15, 20}));
    EXPECT_EQ(H::modulation("other", 0), (H::UIDModulation{15, 20}));
    EXPECT_EQ(H::modulation("other", 1), (H::UIDModulation{12, 15}));
    EXPECT_EQ(H::modulation("other", 5), (H::UIDModulation{60.0 / 7, 12}));
    EXPECT_EQ(H::modulation("Docs-site", 1), (H::UIDModulation{12, 15}));  // exact match only
    // Inputs whose square root fails or is zero give the whole loop instead of dividing by zero.
    EXPECT_EQ(H::modulation("other", -2), (H::UIDModulation{60, 20}));
    EXPECT_EQ(H::modulation("other", -10), (H::UIDModulation{60, 60}));
    const H::UIDModulation m{15, 20};
    EXPECT_EQ(m.frequencyA(), 1.0 / 15);
    EXPECT_EQ(m.frequencyB(), 1.0 / 20);
}

TEST(DemoLoopPeriodTableTest, ConstantsDivideTheLoop) {
    using H = DemoLoopPeriodTable::Hero60V1;
    const double periods[] = {H::period01, H::period02, H::period03, H::period04, H::period05, H::period06, H::period07,
                              H::period08, H::period09, H::period10, H::seconds01, H::seconds13, H::seconds15,
                              H::seconds17, H::seconds19};
    for (double p : periods) {
        const double n = 60.0 / p;
        EXPECT_NEAR(n, std::round(n), 1e-9) << p;
        EXPECT_EQ(DemoLoopPeriodTable::snapToLoop(p).period, p) << p;
    }
    EXPECT_EQ(H::seconds08, 0.35);
    EXPECT_EQ(H::cyclePeriod09, 60.0 / H::cycles09);
}

}  // namespace
}  // namespace vazadar
