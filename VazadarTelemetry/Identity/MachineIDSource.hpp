#pragma once
// Where the machine identifier came from: the computer's own id or a locally kept random one.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class MachineIDSource { hw, local };

template <>
struct RawValueNames<MachineIDSource> {
    static constexpr std::string_view typeName = "MachineIDSource";
    static constexpr RawValueTable<MachineIDSource, 2> table{{
        {MachineIDSource::hw, "hw"},
        {MachineIDSource::local, "local"},
    }};
};

}  // namespace vazadar
