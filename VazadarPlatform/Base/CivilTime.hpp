#pragma once
// A moment as calendar fields in a time zone: the system's local zone (localtime_r) or a
// fixed offset from UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct TimeZone {
    // Seconds east of UTC; none means the system's local zone.
    std::optional<int32_t> fixedOffsetSeconds;

    static TimeZone current() { return {}; }
    static TimeZone utc() { return {0}; }
    static TimeZone fixed(int32_t secondsEastOfUTC) { return {secondsEastOfUTC}; }

    bool operator==(const TimeZone&) const = default;
};

struct CivilTime {
    int64_t year = 1970;
    int month = 1;  // 1...12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;  // whole seconds, rounded down
    int32_t utcOffsetSeconds = 0;

    static CivilTime of(Date date, const TimeZone& zone);
    // "2026-03-01T14:05:09+01:00", or with "Z" at offset 0.
    std::string internetDateTime() const;
    // The moment of an internet date-time with whole seconds ("2025-01-31T09:30:00Z" or with
    // "+01:00"); nothing for any other text or an impossible date.
    static std::optional<Date> parseInternetDateTime(std::string_view text);

    bool operator==(const CivilTime&) const = default;
};

}  // namespace vazadar
