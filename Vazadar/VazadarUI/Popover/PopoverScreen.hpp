#pragma once
// The height of the main screen's visible area in points, which bounds how tall the popover's
// scrolling parts may grow; nothing without a screen.
#include <optional>

namespace vazadar::PopoverScreen {

std::optional<double> visibleHeight();

}  // namespace vazadar::PopoverScreen
