#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// Commands of the control route.
enum class ControlCommand { on, off, toggle, status };

inline constexpr std::array<ControlCommand, 4> controlCommandAllCases{ControlCommand::on, ControlCommand::off,
                                                                      ControlCommand::toggle, ControlCommand::status};

std::string_view toString(ControlCommand command);
// Exact, case-sensitive match of the raw value.
template <class E>
std::optional<E> fromString(std::string_view raw);
template <>
std::optional<ControlCommand> fromString<ControlCommand>(std::string_view raw);

}  // namespace vazadar
