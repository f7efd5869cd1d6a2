#pragma once
// How keys are coloured: per agent, or one colour per state for every agent; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class ColourKeysBy { agent, state };

template <>
struct RawValueNames<ColourKeysBy> {
    static constexpr std::string_view typeName = "ColourKeysBy";
    static constexpr RawValueTable<ColourKeysBy, 2> table{{
        {ColourKeysBy::agent, "agent"},
        {ColourKeysBy::state, "state"},
    }};
};

}  // namespace vazadar
