#pragma once
// What a tap on a session key does; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PressAction { openSession, markRead, nothing };

template <>
struct RawValueNames<PressAction> {
    static constexpr std::string_view typeName = "PressAction";
    static constexpr RawValueTable<PressAction, 3> table{{
        {PressAction::openSession, "openSession"},
        {PressAction::markRead, "markRead"},
        {PressAction::nothing, "nothing"},
    }};
};

}  // namespace vazadar
