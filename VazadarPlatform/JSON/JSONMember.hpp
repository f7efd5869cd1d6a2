#pragma once
// Lookups on a parsed tree or a JSONValue that never fail: a missing member, a member of
// another JSON type than the one asked for, or a value that is no object gives nothing.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class JSONValue;

// The member named key when object is a JSON object that has it (a null member counts).
const JSON* member(const JSON& object, std::string_view key);
// Same; a null object pointer gives nullptr.
const JSON* member(const JSON* object, std::string_view key);

// The member when it is a JSON string with at least one character.
std::optional<std::string> nonEmptyString(const JSON& object, std::string_view key);
std::optional<std::string> nonEmptyString(const JSON* object, std::string_view key);
// Taken only as a JSONValue itself, so the tree never converts to one.
template <std::same_as<JSONValue> Value>
std::optional<std::string> nonEmptyString(const Value& object, std::string_view key);

}  // namespace vazadar
