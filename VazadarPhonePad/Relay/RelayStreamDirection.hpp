#pragma once
// Which way a relay stream runs; encoded as its raw text.
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class RelayStreamDirection { macToPhone, phoneToMac };

template <>
struct RawValueNames<RelayStreamDirection> {
    static constexpr std::string_view typeName = "RelayStreamDirection";
    static constexpr RawValueTable<RelayStreamDirection, 2> table{{
        {RelayStreamDirection::macToPhone, "macToPhone"},
        {RelayStreamDirection::phoneToMac, "phoneToMac"},
    }};
};

}  // namespace vazadar
