#include "VazadarPlatform/Base/NumberFormat.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace vazadar {

std::string formatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    return fmt::format("{:.{}f}", value, decimals);
}

std::string formatShortest(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatSeconds(double value) {
    if (!std::isfinite(value)) return formatShortest(value);
    char buf[400];  // the longest fixed form of a double is 309 digits and a sign
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, r.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace vazadar
