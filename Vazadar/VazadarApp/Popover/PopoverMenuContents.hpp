#pragma once
// The items of the popover's one menu, derived afresh from the model, the actions and the
// optional update state; every click goes through a closure handed in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"

namespace vazadar {

struct PopoverMenuItem {
    enum class Kind { text, button, separator };

    Kind kind = Kind::separator;
    std::string title;
    bool enabled = true;
    // A key sequence in portable text ("Ctrl+Q"), or empty.
    std::string shortcut;
    std::function<void()> action;
};

struct PopoverMenuContents {
    PopoverModel model;
    PopoverActions actions;
    std::optional<PopoverUpdate> update;

    // The model's problem, unless the permission issue is about input monitoring.
    std::optional<std::string> dismissibleProblem() const;
    std::vector<PopoverMenuItem> items() const;
};

}  // namespace vazadar
