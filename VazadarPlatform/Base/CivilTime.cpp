#include "VazadarPlatform/Base/CivilTime.hpp"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <fmt/format.h>

namespace vazadar {

CivilTime CivilTime::of(Date date, const TimeZone& zone) {
    double unix = std::floor(date.timeIntervalSince1970());
    // Out of time_t's calendar range: the epoch rather than undefined behaviour.
    if (!std::isfinite(unix) || std::fabs(unix) > 1e15) unix = 0;
    time_t seconds = static_cast<time_t>(unix);
    tm fields{};
    CivilTime civil;
    if (zone.fixedOffsetSeconds) {
        time_t shifted = seconds + *zone.fixedOffsetSeconds;
        gmtime_r(&shifted, &fields);
        civil.utcOffsetSeconds = *zone.fixedOffsetSeconds;
    } else {
        localtime_r(&seconds, &fields);
        civil.utcOffsetSeconds = static_cast<int32_t>(fields.tm_gmtoff);
    }
    civil.year = static_cast<int64_t>(fields.tm_year) + 1900;
    civil.month = fields.tm_mon + 1;
    civil.day = fields.tm_mday;
    civil.hour = fields.tm_hour;
    civil.minute = fields.tm_min;
    civil.second = fields.tm_sec;
    return civil;
}

std::string CivilTime::internetDateTime() const {
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
    if (utcOffsetSeconds == 0) return text + "Z";
    int32_t offset = std::abs(utcOffsetSeconds);
    return text + fmt::format("{}{:02}:{:02}", utcOffsetSeconds < 0 ? '-' : '+', offset / 3600, offset / 60 % 60);
}

}  // namespace vazadar
