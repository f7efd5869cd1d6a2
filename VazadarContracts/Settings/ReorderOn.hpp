#pragma once
// When the order of session keys may change; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class ReorderOn { turns, all };

inline constexpr std::array<ReorderOn, 2> reorderOnAllCases{ReorderOn::turns, ReorderOn::all};

constexpr std::string_view toString(ReorderOn value) {
    switch (value) {
        case ReorderOn::turns: return "turns";
        case ReorderOn::all: return "all";
    }
    return "turns";
}

template <>
inline std::optional<ReorderOn> fromString<ReorderOn>(std::string_view raw) {
    for (ReorderOn v : reorderOnAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

// JSON: the raw value; any other string fails.
JSON toJSON(ReorderOn value);
DecodeResult<ReorderOn> fromJSON(const JSONIn& in, JSONTag<ReorderOn>);

}  // namespace vazadar
