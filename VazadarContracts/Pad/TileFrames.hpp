#pragma once
// The nine tile frames of a detail tile surface in pixels (key 8 is the hub): a phone's tile
// layout or the fixed 3 × 3 popover grid. Used to place tile travels.
#include <array>
#include <cstdint>

#include "VazadarContracts/Pad/PadTileLayout.hpp"
#include "VazadarContracts/Pad/TileFrame.hpp"

namespace vazadar {

// Two or four columns of tiles with the layout's gap, the hub below them; the kind plays no part.
std::array<TileFrame, 9> tileFrames(const PadTileLayout& layout);
// Three columns; the gap is round(width × 6 / 192) in both directions.
std::array<TileFrame, 9> gridTileFrames(double width, double height);

}  // namespace vazadar
