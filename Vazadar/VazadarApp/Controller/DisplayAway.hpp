#pragma once
#include <string_view>

namespace vazadar {

// Why the display counts as away; the controller keeps the active reasons as a set.
enum class DisplayAway { locked, screensAsleep, sessionInactive };

constexpr std::string_view toString(DisplayAway reason) {
    switch (reason) {
        case DisplayAway::locked: return "locked";
        case DisplayAway::screensAsleep: return "screensAsleep";
        case DisplayAway::sessionInactive: return "sessionInactive";
    }
    return "locked";
}

}  // namespace vazadar
