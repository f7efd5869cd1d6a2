#pragma once
// The user's popover layout choice; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class PopoverLayoutPreference { automatic, keypad, portrait, landscape, list };

inline constexpr std::array<PopoverLayoutPreference, 5> popoverLayoutPreferenceAllCases{
    PopoverLayoutPreference::automatic,
    PopoverLayoutPreference::keypad,
    PopoverLayoutPreference::portrait,
    PopoverLayoutPreference::landscape,
    PopoverLayoutPreference::list,
};

constexpr std::string_view toString(PopoverLayoutPreference value) {
    switch (value) {
        case PopoverLayoutPreference::automatic: return "automatic";
        case PopoverLayoutPreference::keypad: return "keypad";
        case PopoverLayoutPreference::portrait: return "portrait";
        case PopoverLayoutPreference::landscape: return "landscape";
        case PopoverLayoutPreference::list: return "list";
    }
    return "automatic";
}

template <>
inline std::optional<PopoverLayoutPreference> fromString<PopoverLayoutPreference>(std::string_view raw) {
    for (PopoverLayoutPreference v : popoverLayoutPreferenceAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

}  // namespace vazadar
