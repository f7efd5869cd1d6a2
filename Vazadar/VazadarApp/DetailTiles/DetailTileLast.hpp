#pragma once
// One cached tile of one surface: what it was drawn from, the image, and its JPEG once a
// phone or pane asked for one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

struct DetailTileLast {
    DetailTileText text;
    std::optional<std::string> logo;
    // The picture's raw pixel bytes; for the hub tile the UTF-8 bytes of the strip's frame key.
    std::optional<std::vector<uint8_t>> picture;
    TileImage image;
    std::shared_ptr<const std::vector<uint8_t>> jpeg;
    bool travelled = false;
};

}  // namespace vazadar
