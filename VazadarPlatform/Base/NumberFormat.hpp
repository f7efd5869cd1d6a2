#pragma once
// Locale-independent number texts (Qt sets the process locale; fmt ignores it by default).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vazadar {

// Fixed decimals: formatFixed(0.5, 2) == "0.50".
std::string formatFixed(double value, int decimals);
// Shortest text that reads back to the same double ("0.1", "3", "1e+300").
std::string formatShortest(double value);
// Shortest fixed-point text that reads back to the same double, never in exponent form, with
// ".0" after a whole number: formatSeconds(8e8) == "800000000.0". Non-finite values as
// formatShortest.
std::string formatSeconds(double value);

// Range-checked double-to-integer conversions: nullopt for NaN, infinities and out of range;
// otherwise truncated toward zero.
template <class I>
std::optional<I> checkedIntegerCast(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Compare against the exact power-of-two bounds.
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    if (value < lo || value >= hiExclusive) return std::nullopt;
    return static_cast<I>(value);
}

// Saturating conversion: NaN gives 0, out-of-range values the nearest bound.
template <class I>
I saturatingIntegerCast(double value) {
    if (std::isnan(value)) return 0;
    if (auto v = checkedIntegerCast<I>(value)) return *v;
    return value < 0 ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
}

}  // namespace vazadar
