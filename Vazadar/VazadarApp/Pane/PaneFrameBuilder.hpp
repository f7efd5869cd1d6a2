#pragma once
// Turns one pane output of the detail tile worker into the frame the pane endpoint publishes:
// layout metadata by form factor, tile sizes, focus hit boxes and the presented requests.
#include <cstdint>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PopoverPaneOutput.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"
#include "VazadarSessions/Pane/PaneFrame.hpp"

namespace vazadar {

struct PaneFrameBuilder {
    PaneFrameBuilder() = delete;

    static PaneLayoutMetadata layoutMetadata(const PopoverLayoutDescriptor& layout);
    // Regions without touch are left out; positions are fractions of the geometry's size.
    static std::vector<PaneFocusRect> focusRects(const PadFocusGeometry& geometry);
    static PaneFrame frame(const PopoverPaneOutput& output, bool takeoverActive);
};

}  // namespace vazadar
