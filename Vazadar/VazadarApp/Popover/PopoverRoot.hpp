#pragma once
// Builds the popover's model, update value and actions from the application controller. The
// builders read the controller once each and never write to it; main thread only.
#include <memory>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModelSource.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverShellHooks.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"

namespace vazadar {

class AppController;

namespace PopoverRoot {

// The key under which the pad offload card is hidden for good.
inline constexpr std::string_view padOffloadDismissedKey = "vazadar.app.padOffloadDismissed";

PopoverModelSource source(AppController& controller, const PopoverNeighbours& neighbours);
PopoverModel model(AppController& controller, const PopoverNeighbours& neighbours);
PopoverUpdate update(const PopoverNeighbours& neighbours, const PopoverShellHooks& hooks);
// The closures hold the controller.
PopoverActions actions(const std::shared_ptr<AppController>& controller, const PopoverShellHooks& hooks);

}  // namespace PopoverRoot

}  // namespace vazadar
