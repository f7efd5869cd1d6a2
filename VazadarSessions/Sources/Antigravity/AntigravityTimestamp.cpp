#include "VazadarSessions/Sources/Antigravity/AntigravityTimestamp.hpp"

#include <cstdint>

namespace vazadar {

namespace {

bool digits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int monthLength(int year, int month) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return isLeap(year) ? 29 : 28;
    default: return 31;
    }
}

// Days from 1970-01-01 in the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<double> parseAntigravityTimestamp(std::string_view text) {
    if (text.size() < 20) return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
        !digits(text, 8, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > monthLength(year, month)) return std::nullopt;
    char separator = text[10];
    if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
    if (!digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' ||
        !digits(text, 17, 2, second))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t start = at;
        int64_t value = 0;
        double scale = 1;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (at - start < 9) {
                value = value * 10 + (text[at] - '0');
                scale *= 10;
            }
            ++at;
        }
        if (at == start) return std::nullopt;
        fraction = static_cast<double>(value) / scale;
    }
    if (at >= text.size()) return std::nullopt;
    int64_t offset = 0;
    char zone = text[at];
    if (zone == 'Z' || zone == 'z') {
        if (at + 1 != text.size()) return std::nullopt;
    } else if (zone == '+' || zone == '-') {
        int zoneHours = 0, zoneMinutes = 0;
        if (!digits(text, at + 1, 2, zoneHours) || zoneHours > 23) return std::nullopt;
        at += 3;
        if (at != text.size()) {
            if (text[at] == ':') ++at;
            if (!digits(text, at, 2, zoneMinutes) || zoneMinutes > 59 || at + 2 != text.size()) return std::nullopt;
        }
        offset = zoneHours * 3600 + zoneMinutes * 60;
        if (zone == '-') offset = -offset;
    } else {
        return std::nullopt;
    }
    int64_t whole = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    double value = static_cast<double>(whole) + fraction;
    if (separator == ' ' && value <= 0) return std::nullopt;
    return value;
}

}  // namespace vazadar
