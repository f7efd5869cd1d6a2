#pragma once
// The names of the surfaces a detail tile worker serves; they key its tile caches and travels.
#include <cstdint>
#include <string>

#include "VazadarContracts/Pad/PadTileLayout.hpp"
#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

namespace vazadar::DetailTileSurfaceKey {

// "layout:keypad:2.0": the form factor's case name and the scale printed as a decimal.
std::string layout(PopoverFormFactor formFactor, double scale);
// "popover:<w>x<h>" of one tile of the plain grid.
std::string popover(int64_t width, int64_t height);
// "phone:<tile w>x<tile h>:<hub w>x<hub h>"; the layout's kind is not part of it.
std::string phone(const PadTileLayout& layout);

}  // namespace vazadar::DetailTileSurfaceKey
