#pragma once
#include <optional>
#include <string>

#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

// The user-facing explanation of a takeover error.
struct KeypadProblem {
    std::optional<std::string> message;
    bool notPermitted = false;

    static constexpr const char* permissionMessage =
        "Allow Vazadar to use the keypad with a udev rule (TAG+=\"uaccess\" for 046d:c354, see docs/keypad-access.md), "
        "then replug the keypad.";
    static constexpr const char* busyMessage = "Another app is using the keypad. Release it there, then try again.";

    void update(const TakeoverState& state);
    bool operator==(const KeypadProblem&) const = default;
};

}  // namespace vazadar
