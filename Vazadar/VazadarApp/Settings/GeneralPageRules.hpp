#pragma once
// The General settings page's rules: the menu bar's waiting indicator as one choice over two
// stored switches.
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Settings/MenuBarWaiting.hpp"

namespace vazadar {

struct GeneralPageRules {
    GeneralPageRules() = delete;

    struct WaitingSwitches {
        bool dot = true;
        bool count = false;
        bool operator==(const WaitingSwitches&) const = default;
    };

    // Raw value and label, in order.
    static std::vector<std::pair<std::string, std::string>> waitingOptions();
    // The count wins: a count without a dot (never written here) still reads as dot and count.
    static MenuBarWaiting waiting(WaitingSwitches stored);
    static WaitingSwitches waitingSwitches(MenuBarWaiting choice);
};

}  // namespace vazadar
