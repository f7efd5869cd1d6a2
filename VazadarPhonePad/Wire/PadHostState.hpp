#pragma once
// Whether this computer is ready to drive phones, as the hostState record says it.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PadHostState { ready, starting };

constexpr bool isReady(PadHostState state) { return state == PadHostState::ready; }

template <>
struct RawValueNames<PadHostState> {
    static constexpr std::string_view typeName = "PadHostState";
    static constexpr RawValueTable<PadHostState, 2> table{{
        {PadHostState::ready, "ready"},
        {PadHostState::starting, "starting"},
    }};
};

}  // namespace vazadar
