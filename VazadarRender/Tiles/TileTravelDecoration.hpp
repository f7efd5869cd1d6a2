#pragma once
// What travels and text cross-fades add to one tile at one instant.
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

struct TileSize {
    double width = 0, height = 0;
    bool operator==(const TileSize&) const = default;
};

struct TileTravelDecoration {
    struct Orb {
        TileImage image;   // a key-sized orb frame
        PointF offset;     // origin of the orb's home tile minus this tile's origin (y down)
        TileSize tileSize; // the home tile's size
        double weight = 1; // opacity
    };
    struct Outgoing {
        DetailTileText text;
        double alpha = 1;
    };

    std::vector<Orb> orbs;
    bool resident = true;  // false while a session's orb moves into this tile
    double textAlpha = 1;
    std::vector<Outgoing> outgoing;
    bool steady = false;

    // Nothing that changes the tile's picture (`steady` is not looked at).
    bool isEmpty() const { return orbs.empty() && resident && textAlpha >= 1 && outgoing.empty(); }
};

}  // namespace vazadar
