#pragma once
// How a rendering of a scene loops.
#include <cstdint>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class LoopKind : uint8_t { exact, crossfade, none };

template <>
struct RawValueNames<LoopKind> {
    static constexpr std::string_view typeName = "LoopKind";
    static constexpr RawValueTable<LoopKind, 3> table{{
        {LoopKind::exact, "exact"},
        {LoopKind::crossfade, "crossfade"},
        {LoopKind::none, "none"},
    }};
};

}  // namespace vazadar
