#pragma once
// Times in Kimi server records: RFC 3339 internet date-times (with or without fractional
// seconds) or milliseconds since 1970.
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/InternetDateTime.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

// A string as above or a number of milliseconds within 0 ... 9e15; nothing otherwise.
std::optional<Date> kimiDate(const JSONValue* value);

}  // namespace vazadar
