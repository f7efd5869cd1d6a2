#pragma once
// JSON coding shared by the enumerations whose JSON form is their raw value string.
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar::detail {

// Reads a JSON string and maps it through `fromString`; a string that is no raw value is
// data corrupted, another JSON type a type mismatch.
template <class E, class FromString>
DecodeResult<E> decodeRawValueEnum(const JSONIn& in, std::string_view typeName, FromString fromString) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    std::optional<E> value = fromString(*s);
    if (!value) return std::unexpected(in.corrupted(fmt::format("Cannot initialize {} from invalid String value {}", typeName, *s)));
    return *value;
}

}  // namespace vazadar::detail
