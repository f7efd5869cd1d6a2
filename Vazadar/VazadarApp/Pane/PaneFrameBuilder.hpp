#pragma once
// Turns one pane output of the detail tile worker into the frame the pane endpoint publishes:
// layout metadata by form factor, tile sizes, focus hit boxes and the presented requests.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"
#include "VazadarSessions/Pane/PaneFrame.hpp"

namespace vazadar {

// What the worker's pane step hands over.
struct PaneOutputFrame {
    struct Canvas {
        std::string jpeg;
        int64_t width = 0;
        int64_t height = 0;
    };
    PadPlan plan;
    PopoverLayoutDescriptor layout;
    std::string map;
    std::vector<std::pair<int64_t, std::string>> tiles;  // ascending by key; empty in focus
    std::optional<PadFocusGeometry> focus;
    std::optional<Canvas> focusCanvas;
    bool forcePublish = false;
};

struct PaneFrameBuilder {
    PaneFrameBuilder() = delete;

    static PaneLayoutMetadata layoutMetadata(const PopoverLayoutDescriptor& layout);
    // Regions without touch are left out; positions are fractions of the geometry's size.
    static std::vector<PaneFocusRect> focusRects(const PadFocusGeometry& geometry);
    static PaneFrame frame(const PaneOutputFrame& output, bool takeoverActive);
};

}  // namespace vazadar
