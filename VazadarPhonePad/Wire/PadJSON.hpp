#pragma once
// Strict readers of JSON values that come from a phone or the relay. A flag is never a number.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::PadJSON {

// The largest integer a phone may send: 2^53 − 1.
inline constexpr uint64_t maxInteger = 9007199254740991;

// A present number (never a flag) that is whole and within 0…2^53 − 1 ("5.0" counts as 5).
std::optional<uint64_t> unsignedInteger(const JSONValue* value);

// `key` of `dictionary` as a set of short texts: absent gives the empty set; present, it must
// be an array of at most 32 texts of 1…64 UTF-8 bytes each. Duplicates collapse.
std::optional<std::set<std::string>> stringSet(std::string_view key, const JSONValue& dictionary);

}  // namespace vazadar::PadJSON
