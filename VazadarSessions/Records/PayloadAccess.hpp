#pragma once
// Reading hook payload members: a member of the wrong JSON type counts as absent.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONMember.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::payload {

// The member when it is a JSON string (an empty string counts).
inline std::optional<std::string> string(const JSONValue& object, std::string_view key) {
    const JSONValue* m = object.member(key);
    if (!m) return std::nullopt;
    auto s = m->stringValue();
    if (!s) return std::nullopt;
    return std::string(*s);
}

// The member when it is a JSON string with at least one character.
using vazadar::nonEmptyString;

inline std::optional<double> number(const JSONValue& object, std::string_view key) {
    const JSONValue* m = object.member(key);
    return m ? m->numberValue() : std::nullopt;
}

inline std::optional<int64_t> integer(const JSONValue& object, std::string_view key) {
    const JSONValue* m = object.member(key);
    return m ? m->intValue() : std::nullopt;
}

inline std::optional<bool> boolean(const JSONValue& object, std::string_view key) {
    const JSONValue* m = object.member(key);
    return m ? m->boolValue() : std::nullopt;
}

// The member when it is a JSON object.
inline const JSONValue* object(const JSONValue& value, std::string_view key) {
    const JSONValue* m = value.member(key);
    return m && m->objectValue() ? m : nullptr;
}

}  // namespace vazadar::payload
