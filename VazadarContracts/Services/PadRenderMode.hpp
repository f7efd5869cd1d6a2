#pragma once
// Who draws a phone's keys: the phone itself or this computer.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PadRenderMode { phone, mac };

template <>
struct RawValueNames<PadRenderMode> {
    static constexpr std::string_view typeName = "PadRenderMode";
    static constexpr RawValueTable<PadRenderMode, 2> table{{
        {PadRenderMode::phone, "phone"},
        {PadRenderMode::mac, "mac"},
    }};
};

}  // namespace vazadar
