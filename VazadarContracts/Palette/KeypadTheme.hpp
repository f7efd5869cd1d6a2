#pragma once
// The key art preset.
#include <optional>
#include <span>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

enum class KeypadTheme { frosted, bit, dew, ember, neko, puff };

template <>
struct RawValueNames<KeypadTheme> {
    static constexpr std::string_view typeName = "KeypadTheme";
    static constexpr RawValueTable<KeypadTheme, 6> table{{
        {KeypadTheme::frosted, "frosted"},
        {KeypadTheme::bit, "bit"},
        {KeypadTheme::dew, "dew"},
        {KeypadTheme::ember, "ember"},
        {KeypadTheme::neko, "neko"},
        {KeypadTheme::puff, "puff"},
    }};
};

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
DecodeResult<KeypadTheme> fromJSON(const JSONIn& in, JSONTag<KeypadTheme>);

}  // namespace vazadar
