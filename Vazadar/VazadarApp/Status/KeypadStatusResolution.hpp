#pragma once
// The keypad's line in the popover menu, the permission hint and the dismissible problem,
// from the takeover state. Pure.
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Status/LivePermissionIssue.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

namespace KeypadStatusResolution {

struct MenuPresentation {
    std::optional<std::string> statusLine;
    std::optional<LivePermissionIssue> permission;
    std::optional<std::string> dismissibleProblem;

    bool operator==(const MenuPresentation&) const = default;
};

// `inputAllowed` is false when the system blocks the keypad's input.
std::string resolve(const TakeoverState& state, bool inputAllowed, double framesPerSecond);
// An input monitoring issue hides the status line and the problem; any other keeps them.
MenuPresentation menuPresentation(const TakeoverState& state, const std::optional<LivePermissionIssue>& permission,
                                  const std::optional<std::string>& problem, double framesPerSecond);
// An error text that says the system refused access to the keypad.
bool isBlockedError(const std::string& message);

}  // namespace KeypadStatusResolution

}  // namespace vazadar
