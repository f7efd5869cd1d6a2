#pragma once
// Builds the popover model from one reading of its sources. Pure.
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModelSource.hpp"

namespace vazadar {

PopoverModel buildPopoverModel(const PopoverModelSource& source);

// "Listening  ·  <listener>", the failure message as it stands, or "Hook server stopped".
std::string popoverHookLine(const HookServerState& state, const std::optional<HookEndpoint>& endpoint);

}  // namespace vazadar
