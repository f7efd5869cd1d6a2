#pragma once
// The popover layout in force: its shape, the backing scale of tile images and a generation
// that grows (wrapping) with every change of shape.
#include <cstdint>

#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

namespace vazadar {

struct PopoverLayoutDescriptor {
    PopoverFormFactor formFactor = PopoverFormFactor::keypad;
    double backingScale = 2.0;
    uint64_t generation = 0;

    bool operator==(const PopoverLayoutDescriptor&) const = default;
};

}  // namespace vazadar
