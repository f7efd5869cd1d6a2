#pragma once
// Builds the popover's model, update value and actions from the application controller. The
// builders read the controller once each and never write to it; main thread only.
#include <memory>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverHost.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModelSource.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverShellHooks.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"

namespace vazadar {

namespace PopoverRoot {

PopoverModelSource source(const PopoverHost& controller, const PopoverNeighbours& neighbours);
PopoverModel model(const PopoverHost& controller, const PopoverNeighbours& neighbours);
PopoverUpdate update(const PopoverNeighbours& neighbours, const PopoverShellHooks& hooks);
// The closures hold the controller.
PopoverActions actions(const std::shared_ptr<PopoverHost>& controller, const PopoverShellHooks& hooks);

}  // namespace PopoverRoot

}  // namespace vazadar
