#pragma once
// What a tap on a session key does; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class PressAction { openSession, markRead, nothing };

inline constexpr std::array<PressAction, 3> pressActionAllCases{
    PressAction::openSession,
    PressAction::markRead,
    PressAction::nothing,
};

constexpr std::string_view toString(PressAction value) {
    switch (value) {
        case PressAction::openSession: return "openSession";
        case PressAction::markRead: return "markRead";
        case PressAction::nothing: return "nothing";
    }
    return "openSession";
}

template <>
inline std::optional<PressAction> fromString<PressAction>(std::string_view raw) {
    for (PressAction v : pressActionAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

}  // namespace vazadar
