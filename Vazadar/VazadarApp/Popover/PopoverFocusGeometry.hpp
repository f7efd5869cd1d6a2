#pragma once
// The focus view's regions for the popover's form factor: the keypad shape lays the focus over
// a 3 × 3 keypad of its key size; the other shapes over the canvas and the hub band under it.
#include "VazadarContracts/Pad/PadFocus.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"

namespace vazadar::PopoverFocusGeometry {

// Pixels at `scale` (pixels per point); only the layout's form factor matters.
PadFocusGeometry make(const PadFocus& focus, const PopoverLayoutDescriptor& layout, double scale);

}  // namespace vazadar::PopoverFocusGeometry
