#include "VazadarContracts/Pad/TileFrames.hpp"

#include <cmath>

namespace vazadar {

std::array<TileFrame, 9> tileFrames(const PadTileLayout& layout) {
    const int64_t columns = layout.hubColumns();
    const int64_t rows = 8 / columns;
    const double gap = double(layout.hubGap());
    const double w = double(layout.tileWidth()), h = double(layout.tileHeight());
    std::array<TileFrame, 9> frames;
    for (int64_t k = 0; k < 8; ++k)
        frames[k] = TileFrame{(w + gap) * double(k % columns), (h + gap) * double(k / columns), w, h};
    frames[8] = TileFrame{0, double(rows) * (h + gap), double(layout.hubWidth()), double(layout.hubHeight())};
    return frames;
}

std::array<TileFrame, 9> gridTileFrames(double width, double height) {
    const double gap = std::round(width * 6 / 192);
    std::array<TileFrame, 9> frames;
    for (int64_t k = 0; k < 9; ++k)
        frames[k] = TileFrame{(width + gap) * double(k % 3), (height + gap) * double(k / 3), width, height};
    return frames;
}

}  // namespace vazadar
