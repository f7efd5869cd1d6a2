#pragma once
// The context menu of a popover square: pin or unpin a session key, and open a waiting
// session's request in full. Empty for every key that shows no session.
#include <functional>

#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"

class QMenu;

namespace vazadar {

namespace PopoverSquareMenu {

inline constexpr const char* pinTitle = "Keep on this key";
inline constexpr const char* unpinTitle = "Unpin";
inline constexpr const char* reviewTitle = "Review request…";

// Adds the square's items to `menu`; `review` opens the request detail panel.
void fill(QMenu& menu, const KeyContent& content, const PopoverActions& actions,
          const std::function<void(const SessionSnapshot&)>& review);

}  // namespace PopoverSquareMenu

}  // namespace vazadar
