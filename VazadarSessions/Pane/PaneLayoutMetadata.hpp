#pragma once
// The geometry of a published pane frame, in points.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PaneLayoutMetadata {
    std::string formFactor = "keypad";
    int64_t columns = 3;
    double tileWidth = 192;
    double tileHeight = 104;
    double hubWidth = 192;
    double hubHeight = 104;
    double gap = 6;
    double backingScale = 2;
    double focusCanvasWidth = 588;
    double focusCanvasHeight = 324;

    // The ten members, named like the fields.
    JSONValue jsonObject() const;

    bool operator==(const PaneLayoutMetadata&) const = default;
};

}  // namespace vazadar
