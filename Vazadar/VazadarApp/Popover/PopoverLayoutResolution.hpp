#pragma once
// Resolving the user's layout preference into the form factor in force, and choosing the
// primary phone among the connected ones.
#include <map>
#include <optional>
#include <span>
#include <string>

#include "VazadarContracts/Pad/PopoverFormFactor.hpp"
#include "VazadarContracts/Settings/PopoverLayoutPreference.hpp"

namespace vazadar {

// The named shapes give themselves; automatic gives keypad with a keypad connected or without
// a primary phone, else that phone's stored orientation, portrait when it has none.
PopoverFormFactor formFactor(PopoverLayoutPreference preference, bool keypadConnected,
                             const std::optional<std::string>& primaryPhone,
                             const std::map<std::string, PopoverFormFactor>& phoneOrientations);

// The stored primary phone while it is connected, else the smallest connected identifier.
std::optional<std::string> resolvePopoverPrimaryPhone(const std::optional<std::string>& primary,
                                                      std::span<const std::string> connected);

}  // namespace vazadar
