#pragma once
// How a key shows which agent it belongs to; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class KeyGlyphStyle { none, initials, appIcons };

inline constexpr std::array<KeyGlyphStyle, 3> keyGlyphStyleAllCases{KeyGlyphStyle::none, KeyGlyphStyle::initials, KeyGlyphStyle::appIcons};

constexpr std::string_view toString(KeyGlyphStyle value) {
    switch (value) {
        case KeyGlyphStyle::none: return "none";
        case KeyGlyphStyle::initials: return "initials";
        case KeyGlyphStyle::appIcons: return "app-icons";
    }
    return "none";
}

template <>
inline std::optional<KeyGlyphStyle> fromString<KeyGlyphStyle>(std::string_view raw) {
    for (KeyGlyphStyle v : keyGlyphStyleAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

}  // namespace vazadar
