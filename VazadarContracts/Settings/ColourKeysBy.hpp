#pragma once
// How keys are coloured: per agent, or one colour per state for every agent; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class ColourKeysBy { agent, state };

inline constexpr std::array<ColourKeysBy, 2> colourKeysByAllCases{ColourKeysBy::agent, ColourKeysBy::state};

constexpr std::string_view toString(ColourKeysBy value) {
    switch (value) {
        case ColourKeysBy::agent: return "agent";
        case ColourKeysBy::state: return "state";
    }
    return "agent";
}

template <>
inline std::optional<ColourKeysBy> fromString<ColourKeysBy>(std::string_view raw) {
    for (ColourKeysBy v : colourKeysByAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

// JSON: the raw value; any other string fails.
JSON toJSON(ColourKeysBy value);
DecodeResult<ColourKeysBy> fromJSON(const JSONIn& in, JSONTag<ColourKeysBy>);

}  // namespace vazadar
