#pragma once
// How a key shows which agent it belongs to; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class KeyGlyphStyle { none, initials, appIcons };

template <>
struct RawValueNames<KeyGlyphStyle> {
    static constexpr std::string_view typeName = "KeyGlyphStyle";
    static constexpr RawValueTable<KeyGlyphStyle, 3> table{{
        {KeyGlyphStyle::none, "none"},
        {KeyGlyphStyle::initials, "initials"},
        {KeyGlyphStyle::appIcons, "app-icons"},
    }};
};

}  // namespace vazadar
