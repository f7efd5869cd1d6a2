#pragma once
// How the popover draws its keys: the keypad's mirror image, or separately drawn detail tiles.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PopoverTileStyle { mirror, detail };

template <>
struct RawValueNames<PopoverTileStyle> {
    static constexpr std::string_view typeName = "PopoverTileStyle";
    static constexpr RawValueTable<PopoverTileStyle, 2> table{{
        {PopoverTileStyle::mirror, "mirror"},
        {PopoverTileStyle::detail, "detail"},
    }};
};

// The stored text exactly "mirror" selects mirror; anything else, or nothing, detail.
inline PopoverTileStyle popoverTileStyle(const std::optional<std::string>& stored) {
    return stored && *stored == "mirror" ? PopoverTileStyle::mirror : PopoverTileStyle::detail;
}

}  // namespace vazadar
