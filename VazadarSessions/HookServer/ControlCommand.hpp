#pragma once
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// Commands of the control route.
enum class ControlCommand { on, off, toggle, status };

template <>
struct RawValueNames<ControlCommand> {
    static constexpr std::string_view typeName = "ControlCommand";
    static constexpr RawValueTable<ControlCommand, 4> table{{
        {ControlCommand::on, "on"},
        {ControlCommand::off, "off"},
        {ControlCommand::toggle, "toggle"},
        {ControlCommand::status, "status"},
    }};
};

}  // namespace vazadar
