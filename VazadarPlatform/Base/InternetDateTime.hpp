#pragma once
// RFC 3339 internet date-times: "2025-01-31T10:20:30Z", "2025-01-31T10:20:30.123+02:00".
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

enum class FractionalSeconds { allowed, refused };

// The moment, or nothing for any other form (a date that does not exist, no zone, text after
// the zone, fractional seconds where they are refused).
std::optional<Date> parseInternetDateTime(std::string_view text, FractionalSeconds fractions = FractionalSeconds::allowed);

}  // namespace vazadar
