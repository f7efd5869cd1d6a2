#pragma once
// One frame of the pad as the application publishes it to pane clients.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/PanePresentedApproval.hpp"
#include "VazadarContracts/Services/PanePresentedQuestion.hpp"
#include "VazadarSessions/Pane/PaneFocusRect.hpp"
#include "VazadarSessions/Pane/PaneLayoutMetadata.hpp"
#include "VazadarSessions/Pane/PaneTileData.hpp"

namespace vazadar {

struct PaneFrame {
    std::string epochKey;  // opaque; any change starts a new frame family
    std::string mode = "grid";  // "grid" or "focus"
    int64_t page = 0;
    int64_t pageCount = 1;
    bool takeoverActive = false;
    PaneLayoutMetadata layout;
    std::map<int64_t, PaneTileData> tiles;
    std::optional<PaneTileData> focusCanvas;
    std::vector<PaneFocusRect> rects;
    std::optional<PanePresentedApproval> presentedApproval;
    std::optional<PanePresentedApproval> presentedDenyApproval;
    std::optional<PanePresentedQuestion> presentedQuestion;
    bool forceFullSnapshot = false;
};

}  // namespace vazadar
