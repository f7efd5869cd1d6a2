#include "VazadarPlatform/Base/CivilTime.hpp"

#include <cmath>
#include <cstdlib>
#include <chrono>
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

std::optional<Date> CivilTime::parseInternetDateTime(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss then Z or +HH:MM / -HH:MM.
    if (text.size() != 20 && text.size() != 25) return std::nullopt;
    auto number = [&](size_t at, size_t width) -> std::optional<int> {
        int value = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    int offset = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z' && text[19] != 'z') return std::nullopt;
    } else {
        const auto offsetHours = number(20, 2), offsetMinutes = number(23, 2);
        if ((text[19] != '+' && text[19] != '-') || text[22] != ':' || !offsetHours || !offsetMinutes || *offsetHours > 23 ||
            *offsetMinutes > 59)
            return std::nullopt;
        offset = (*offsetHours * 3600 + *offsetMinutes * 60) * (text[19] == '-' ? -1 : 1);
    }
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) return std::nullopt;
    const int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    const int64_t unix = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
    return Date::fromUnix(static_cast<double>(unix));
}

}  // namespace vazadar
