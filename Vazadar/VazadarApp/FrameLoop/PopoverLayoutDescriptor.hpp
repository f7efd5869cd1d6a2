#pragma once
// How the popover lays out its tiles, and its size; the detail tile worker keeps both.
#include <cstdint>
#include <string>

namespace vazadar {

struct PopoverLayoutDescriptor {
    std::string formFactor;
    double backingScale = 1;
    uint64_t generation = 0;
    bool operator==(const PopoverLayoutDescriptor&) const = default;
};

struct PopoverSize {
    double width = 0;
    double height = 0;
    bool operator==(const PopoverSize&) const = default;
};

}  // namespace vazadar
