#pragma once
// How the tray icon signals sessions that wait for the user; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class MenuBarWaiting { off, dot, dotAndCount };

template <>
struct RawValueNames<MenuBarWaiting> {
    static constexpr std::string_view typeName = "MenuBarWaiting";
    static constexpr RawValueTable<MenuBarWaiting, 3> table{{
        {MenuBarWaiting::off, "off"},
        {MenuBarWaiting::dot, "dot"},
        {MenuBarWaiting::dotAndCount, "dot-and-count"},
    }};
};

}  // namespace vazadar
