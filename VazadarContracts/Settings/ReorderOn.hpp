#pragma once
// When the order of session keys may change; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class ReorderOn { turns, all };

template <>
struct RawValueNames<ReorderOn> {
    static constexpr std::string_view typeName = "ReorderOn";
    static constexpr RawValueTable<ReorderOn, 2> table{{{ReorderOn::turns, "turns"}, {ReorderOn::all, "all"}}};
};

}  // namespace vazadar
