#include "VazadarSessions/HookServer/ControlCommand.hpp"

namespace vazadar {

std::string_view toString(ControlCommand command) {
    switch (command) {
    case ControlCommand::on: return "on";
    case ControlCommand::off: return "off";
    case ControlCommand::toggle: return "toggle";
    case ControlCommand::status: return "status";
    }
    return "status";
}

template <>
std::optional<ControlCommand> fromString<ControlCommand>(std::string_view raw) {
    for (auto c : controlCommandAllCases)
        if (toString(c) == raw) return c;
    return std::nullopt;
}

}  // namespace vazadar
