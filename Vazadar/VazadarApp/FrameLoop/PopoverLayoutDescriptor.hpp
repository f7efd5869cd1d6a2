#pragma once
// How the popover lays out its tiles, and its size; the detail tile worker keeps both.
#include "Vazadar/VazadarApp/Popover/PopoverLayoutDescriptor.hpp"

namespace vazadar {

struct PopoverSize {
    double width = 0;
    double height = 0;
    bool operator==(const PopoverSize&) const = default;
};

}  // namespace vazadar
