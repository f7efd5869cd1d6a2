#pragma once
// What the detail tile worker's pane step hands to the pane consumer on the worker's queue:
// the tile JPEGs of a laid-out popover page, or one focus canvas with its regions.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct PopoverPaneOutput {
    struct FocusCanvas {
        std::vector<uint8_t> jpeg;
        int64_t width = 0;
        int64_t height = 0;
        bool operator==(const FocusCanvas&) const = default;
    };

    PadPlan plan;
    PopoverLayoutDescriptor layout;
    std::string map;
    // Ascending by key; empty while a focus view is shown.
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> tiles;
    std::optional<PadFocusGeometry> focus;
    std::optional<FocusCanvas> focusCanvas;
    bool forcePublish = false;

    bool operator==(const PopoverPaneOutput&) const = default;
};

}  // namespace vazadar
