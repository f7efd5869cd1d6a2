#include "VazadarPlatform/Base/NumberFormat.hpp"

#include <fmt/format.h>

#include <charconv>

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

}  // namespace vazadar
