#include "VazadarContracts/Palette/KeypadTheme.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

#include <array>

namespace vazadar {

std::optional<KeypadTheme> keypadThemeFromStoredValue(std::string_view stored) {
    if (stored == "mochi") return KeypadTheme::neko;
    return fromString<KeypadTheme>(stored);
}

std::string_view displayName(KeypadTheme theme) {
    switch (theme) {
        case KeypadTheme::frosted: return "Frosted";
        case KeypadTheme::bit: return "Bit";
        case KeypadTheme::dew: return "Dew";
        case KeypadTheme::ember: return "Ember";
        case KeypadTheme::neko: return "Neko";
        case KeypadTheme::puff: return "Puff";
    }
    return "Frosted";
}

std::optional<std::string_view> characterName(KeypadTheme theme) {
    if (theme == KeypadTheme::frosted) return std::nullopt;
    return toString(theme);
}

std::span<const KeypadTheme> characterThemes() {
    static constexpr std::array<KeypadTheme, 5> themes{KeypadTheme::bit, KeypadTheme::dew, KeypadTheme::ember,
                                                       KeypadTheme::neko, KeypadTheme::puff};
    return themes;
}

DecodeResult<KeypadTheme> fromJSON(const JSONIn& in, JSONTag<KeypadTheme>) {
    if (!in.json().is_string()) return KeypadTheme::frosted;
    return keypadThemeFromStoredValue(in.json().get_ref<const std::string&>()).value_or(KeypadTheme::frosted);
}

}  // namespace vazadar
