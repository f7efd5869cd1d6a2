#pragma once
// What the keypad shows while the screen is locked; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class LockedMode { all, orbs, off };

inline constexpr std::array<LockedMode, 3> lockedModeAllCases{LockedMode::all, LockedMode::orbs, LockedMode::off};

constexpr std::string_view toString(LockedMode value) {
    switch (value) {
        case LockedMode::all: return "all";
        case LockedMode::orbs: return "orbs";
        case LockedMode::off: return "off";
    }
    return "all";
}

template <>
inline std::optional<LockedMode> fromString<LockedMode>(std::string_view raw) {
    for (LockedMode v : lockedModeAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

// JSON: the raw value; any other string fails.
JSON toJSON(LockedMode value);
DecodeResult<LockedMode> fromJSON(const JSONIn& in, JSONTag<LockedMode>);

}  // namespace vazadar
