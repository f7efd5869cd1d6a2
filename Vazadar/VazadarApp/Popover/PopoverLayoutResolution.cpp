#include "Vazadar/VazadarApp/Popover/PopoverLayoutResolution.hpp"

#include <algorithm>

namespace vazadar {

PopoverFormFactor formFactor(PopoverLayoutPreference preference, bool keypadConnected,
                             const std::optional<std::string>& primaryPhone,
                             const std::map<std::string, PopoverFormFactor>& phoneOrientations) {
    switch (preference) {
        case PopoverLayoutPreference::keypad: return PopoverFormFactor::keypad;
        case PopoverLayoutPreference::portrait: return PopoverFormFactor::portrait;
        case PopoverLayoutPreference::landscape: return PopoverFormFactor::landscape;
        case PopoverLayoutPreference::list: return PopoverFormFactor::list;
        case PopoverLayoutPreference::automatic: break;
    }
    if (keypadConnected || !primaryPhone) return PopoverFormFactor::keypad;
    auto it = phoneOrientations.find(*primaryPhone);
    return it == phoneOrientations.end() ? PopoverFormFactor::portrait : it->second;
}

std::optional<std::string> resolvePopoverPrimaryPhone(const std::optional<std::string>& primary,
                                                      std::span<const std::string> connected) {
    if (primary && std::find(connected.begin(), connected.end(), *primary) != connected.end()) return primary;
    auto smallest = std::min_element(connected.begin(), connected.end());
    if (smallest == connected.end()) return std::nullopt;
    return *smallest;
}

}  // namespace vazadar
