#include "Vazadar/VazadarApp/Services/Client/ProjectionMembers.hpp"

#include <cmath>

namespace vazadar::ProjectionMembers {

namespace {

// Nothing for a missing or null member.
const JSONValue* present(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    return member && !member->isNull() ? member : nullptr;
}

}  // namespace

std::optional<int64_t> integer(const JSONValue& value) {
    auto number = value.numberValue();
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) return std::nullopt;
    // 2^63 is exactly representable; the range is [-2^63, 2^63).
    if (*number < -9223372036854775808.0 || *number >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(*number);
}

std::optional<std::optional<std::string>> text(const JSONValue& object, std::string_view key) {
    const JSONValue* member = present(object, key);
    if (!member) return std::optional<std::string>();
    auto value = member->stringValue();
    if (!value) return std::nullopt;
    return std::optional<std::string>(std::string(*value));
}

std::optional<std::optional<bool>> boolean(const JSONValue& object, std::string_view key) {
    const JSONValue* member = present(object, key);
    if (!member) return std::optional<bool>();
    auto value = member->boolValue();
    if (!value) return std::nullopt;
    return std::optional<bool>(*value);
}

std::optional<std::optional<int64_t>> integer(const JSONValue& object, std::string_view key) {
    const JSONValue* member = present(object, key);
    if (!member) return std::optional<int64_t>();
    auto value = integer(*member);
    if (!value) return std::nullopt;
    return std::optional<int64_t>(*value);
}

std::optional<std::string> textOrNothing(const JSONValue& object, std::string_view key) {
    auto value = text(object, key);
    return value ? *value : std::nullopt;
}

std::optional<bool> booleanOrNothing(const JSONValue& object, std::string_view key) {
    auto value = boolean(object, key);
    return value ? *value : std::nullopt;
}

}  // namespace vazadar::ProjectionMembers
