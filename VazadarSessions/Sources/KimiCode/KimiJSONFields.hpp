#pragma once
// Member readers of the Kimi server records: a member of the wrong type counts as absent.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::kimi_json {

inline std::optional<std::string> string(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    auto text = member ? member->stringValue() : std::nullopt;
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

inline std::optional<std::string> nonEmptyString(const JSONValue& object, std::string_view key) {
    auto text = string(object, key);
    return text && !text->empty() ? text : std::nullopt;
}

// A number that converts exactly to a 64-bit integer.
inline std::optional<int64_t> integer(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    auto number = member ? member->numberValue() : std::nullopt;
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) return std::nullopt;
    if (*number < -9223372036854775808.0 || *number >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(*number);
}

inline std::optional<bool> boolean(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    return member ? member->boolValue() : std::nullopt;
}

inline const JSONValue* object(const JSONValue& parent, std::string_view key) {
    const JSONValue* member = parent.member(key);
    return member && member->objectValue() ? member : nullptr;
}

}  // namespace vazadar::kimi_json
