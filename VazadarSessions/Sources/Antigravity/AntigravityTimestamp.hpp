#pragma once
// The time texts of Antigravity's summaries database ("last_modified_time",
// "last_user_input_time"): an RFC 3339 date-time with a required zone.
#include <optional>
#include <string_view>

namespace vazadar {

// Seconds since 1970 with the fraction (its first nine digits); nothing for any other form,
// an impossible date, or a value of 0 or less written with a space separator.
std::optional<double> parseAntigravityTimestamp(std::string_view text);

}  // namespace vazadar
