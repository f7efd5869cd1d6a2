#pragma once
// How the tray icon signals sessions that wait for the user; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class MenuBarWaiting { off, dot, dotAndCount };

inline constexpr std::array<MenuBarWaiting, 3> menuBarWaitingAllCases{MenuBarWaiting::off, MenuBarWaiting::dot, MenuBarWaiting::dotAndCount};

constexpr std::string_view toString(MenuBarWaiting value) {
    switch (value) {
        case MenuBarWaiting::off: return "off";
        case MenuBarWaiting::dot: return "dot";
        case MenuBarWaiting::dotAndCount: return "dot-and-count";
    }
    return "off";
}

template <>
inline std::optional<MenuBarWaiting> fromString<MenuBarWaiting>(std::string_view raw) {
    for (MenuBarWaiting v : menuBarWaitingAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

}  // namespace vazadar
