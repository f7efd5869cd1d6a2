#pragma once
// The popover's size in points; the detail tile worker keeps it beside the layout.

namespace vazadar {

struct PopoverSize {
    double width = 0;
    double height = 0;
    bool operator==(const PopoverSize&) const = default;
};

}  // namespace vazadar
