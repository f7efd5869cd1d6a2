#pragma once
// Reading members of the services' projections. Strict readers tell a missing or null member
// (nothing) from one of another JSON type (a failure); lenient ones count the wrong type as
// missing. Every integer of every projection follows one rule: a JSON number whose value is
// whole and inside signed 64 bits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::ProjectionMembers {

// The integer a JSON value holds under the rule above.
std::optional<int64_t> integer(const JSONValue& value);

// Strict: the outer optional is empty when the member has another type.
std::optional<std::optional<std::string>> text(const JSONValue& object, std::string_view key);
std::optional<std::optional<bool>> boolean(const JSONValue& object, std::string_view key);
std::optional<std::optional<int64_t>> integer(const JSONValue& object, std::string_view key);

// Lenient.
std::optional<std::string> textOrNothing(const JSONValue& object, std::string_view key);
std::optional<bool> booleanOrNothing(const JSONValue& object, std::string_view key);

}  // namespace vazadar::ProjectionMembers
