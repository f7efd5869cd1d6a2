#pragma once
// What the keypad shows while the screen is locked; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class LockedMode { all, orbs, off };

template <>
struct RawValueNames<LockedMode> {
    static constexpr std::string_view typeName = "LockedMode";
    static constexpr RawValueTable<LockedMode, 3> table{{
        {LockedMode::all, "all"},
        {LockedMode::orbs, "orbs"},
        {LockedMode::off, "off"},
    }};
};

inline constexpr auto lockedModeAllCases = allCases<LockedMode>;

}  // namespace vazadar
