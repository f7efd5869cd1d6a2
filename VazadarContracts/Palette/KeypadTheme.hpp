#pragma once
// The key art preset.
#include <optional>
#include <span>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class KeypadTheme { frosted, bit, dew, ember, neko, puff };

std::string_view toString(KeypadTheme theme);
// Exact, case-sensitive raw value match.
template <>
std::optional<KeypadTheme> fromString<KeypadTheme>(std::string_view raw);

// A theme as stored by older versions: the retired name "mochi" reads as neko.
std::optional<KeypadTheme> keypadThemeFromStoredValue(std::string_view stored);

std::string_view displayName(KeypadTheme theme);  // "Frosted", "Bit", ...
inline bool isCharacter(KeypadTheme theme) { return theme != KeypadTheme::frosted; }
// Absent for frosted, otherwise the raw value.
std::optional<std::string_view> characterName(KeypadTheme theme);
// bit, dew, ember, neko, puff.
std::span<const KeypadTheme> characterThemes();

// JSON: the raw value string. Decoding never fails on content: "mochi" gives neko, any other
// unknown string or a value that is not a string gives frosted.
JSON toJSON(KeypadTheme theme);
DecodeResult<KeypadTheme> fromJSON(const JSONIn& in, JSONTag<KeypadTheme>);

}  // namespace vazadar
