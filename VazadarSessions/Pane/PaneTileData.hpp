#pragma once
// One rendered pane image: JPEG bytes and their pixel size.
#include <cstdint>
#include <string>

namespace vazadar {

struct PaneTileData {
    std::string jpeg;  // bytes
    int64_t w = 0;
    int64_t h = 0;

    bool operator==(const PaneTileData&) const = default;
};

}  // namespace vazadar
