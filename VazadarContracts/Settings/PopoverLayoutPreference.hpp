#pragma once
// The user's popover layout choice; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PopoverLayoutPreference { automatic, keypad, portrait, landscape, list };

template <>
struct RawValueNames<PopoverLayoutPreference> {
    static constexpr std::string_view typeName = "PopoverLayoutPreference";
    static constexpr RawValueTable<PopoverLayoutPreference, 5> table{{
        {PopoverLayoutPreference::automatic, "automatic"},
        {PopoverLayoutPreference::keypad, "keypad"},
        {PopoverLayoutPreference::portrait, "portrait"},
        {PopoverLayoutPreference::landscape, "landscape"},
        {PopoverLayoutPreference::list, "list"},
    }};
};

}  // namespace vazadar
