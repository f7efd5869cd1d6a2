#include "VazadarContracts/Palette/KeypadTheme.hpp"

#include <array>

namespace vazadar {

std::string_view toString(KeypadTheme theme) {
    switch (theme) {
        case KeypadTheme::frosted: return "frosted";
        case KeypadTheme::bit: return "bit";
        case KeypadTheme::dew: return "dew";
        case KeypadTheme::ember: return "ember";
        case KeypadTheme::neko: return "neko";
        case KeypadTheme::puff: return "puff";
    }
    return "frosted";
}

template <>
std::optional<KeypadTheme> fromString<KeypadTheme>(std::string_view raw) {
    if (raw == "frosted") return KeypadTheme::frosted;
    if (raw == "bit") return KeypadTheme::bit;
    if (raw == "dew") return KeypadTheme::dew;
    if (raw == "ember") return KeypadTheme::ember;
    if (raw == "neko") return KeypadTheme::neko;
    if (raw == "puff") return KeypadTheme::puff;
    return std::nullopt;
}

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

JSON toJSON(KeypadTheme theme) { return JSON(std::string(toString(theme))); }

DecodeResult<KeypadTheme> fromJSON(const JSONIn& in, JSONTag<KeypadTheme>) {
    if (!in.json().is_string()) return KeypadTheme::frosted;
    return keypadThemeFromStoredValue(in.json().get_ref<const std::string&>()).value_or(KeypadTheme::frosted);
}

}  // namespace vazadar
