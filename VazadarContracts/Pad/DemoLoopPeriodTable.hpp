#pragma once
// Periods of the hero60_v1 demo loop: every cyclic motion completes whole cycles per loop.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct SnappedPeriod {
    int64_t cycles = 1;     // whole cycles per 60-second loop
    double period = 60.0;   // 60 / cycles
    bool operator==(const SnappedPeriod&) const = default;
};

struct DemoLoopPeriodTable {
    // The period dividing the loop that lies nearest the given one. A period that is not
    // positive, not finite, or so small that 60 / period leaves the 64-bit range gives
    // (1, 60).
    static SnappedPeriod snapToLoop(double period);

    struct Hero60V1 {
        struct UIDModulation {
            double periodA = 0;
            double periodB = 0;
            double frequencyA() const { return 1 / periodA; }
            double frequencyB() const { return 1 / periodB; }
            bool operator==(const UIDModulation&) const = default;
        };

        // The eight demo sessions with fixed modulation periods.
        static const std::map<std::string, UIDModulation, std::less<>>& modulations();
        // The table entry for a known uid, else both periods snapped from x.
        static UIDModulation modulation(std::string_view uid, double x);

        // The 62 constants of the loop, in their fixed order. Every period is 60 / n for a
        // whole n, except seconds08 (0.35).
        // Periods in seconds.
        static constexpr double period01 = 6;
        static constexpr double period02 = 2;
        static constexpr double period03 = 60.0 / 19;
        static constexpr double period04 = 60.0 / 11;
        static constexpr double period05 = 7.5;
        static constexpr double period06 = 12;
        static constexpr double period07 = 60.0 / 38;
        static constexpr double period08 = 2;
        static constexpr double period09 = 7.5;
        static constexpr double period10 = 2.4;
        // Cycle counts per loop with their periods.
        static constexpr int64_t cycles01 = 23;
        static constexpr double cyclePeriod01 = 60.0 / 23;
        static constexpr int64_t cycles02 = 29;
        static constexpr double cyclePeriod02 = 60.0 / 29;
        static constexpr int64_t cycles03 = 32;
        static constexpr double cyclePeriod03 = 60.0 / 32;
        static constexpr int64_t cycles04 = 25;
        static constexpr double cyclePeriod04 = 60.0 / 25;
        static constexpr int64_t cycles05 = 19;
        static constexpr double cyclePeriod05 = 60.0 / 19;
        static constexpr int64_t cycles06 = 26;
        static constexpr double cyclePeriod06 = 60.0 / 26;
        static constexpr int64_t cycles07 = 24;
        static constexpr double cyclePeriod07 = 60.0 / 24;
        static constexpr int64_t cycles08 = 24;
        static constexpr double cyclePeriod08 = 60.0 / 24;
        static constexpr int64_t cycles09 = 96;
        static constexpr double cyclePeriod09 = 60.0 / 96;
        // Values in seconds.
        static constexpr double seconds01 = 6;
        static constexpr double seconds02 = 2;
        static constexpr double seconds03 = 60.0 / 19;
        static constexpr double seconds04 = 2.4;
        static constexpr double seconds05 = 60.0 / 38;
        static constexpr double seconds06 = 2;
        static constexpr double seconds07 = 2.4;
        static constexpr double seconds08 = 0.35;
        static constexpr double seconds09 = 60.0 / 38;
        static constexpr double seconds10 = 6;
        static constexpr double seconds11 = 60.0 / 38;
        static constexpr double seconds12 = 60.0 / 38;
        static constexpr double seconds13 = 60.0 / 13;
        static constexpr double seconds14 = 60.0 / 9;
        static constexpr double seconds15 = 60.0 / 7;
        static constexpr double seconds16 = 12;
        static constexpr double seconds17 = 60;
        static constexpr double seconds18 = 12;
        static constexpr double seconds19 = 30;
        // Integers.
        static constexpr int64_t count01 = 3;
        static constexpr int64_t count02 = 13;
        static constexpr int64_t count03 = 21;
        static constexpr int64_t count04 = 6;
        static constexpr int64_t count05 = 10;
        static constexpr int64_t count06 = 9;
        static constexpr int64_t count07 = 14;
        static constexpr int64_t count08 = 2;
        static constexpr int64_t count09 = 4;
        static constexpr int64_t count10 = 78;
        static constexpr int64_t count11 = 27;
        static constexpr int64_t count12 = 30;
        static constexpr int64_t count13 = 48;
        static constexpr int64_t count14 = 66;
        static constexpr int64_t count15 = 78;
    };
};

inline void hashInto(Hasher& h, const DemoLoopPeriodTable::Hero60V1::UIDModulation& m) {
    h.combineAll(m.periodA, m.periodB);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::DemoLoopPeriodTable::Hero60V1::UIDModulation);
