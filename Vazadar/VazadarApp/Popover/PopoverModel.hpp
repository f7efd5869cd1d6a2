#pragma once
// Everything the popover shows, as one value built afresh on every controller change.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarApp/Popover/AgentNotice.hpp"
#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/KeypadLink.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverDetailTiles.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileStyle.hpp"
#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"
#include "Vazadar/VazadarApp/Status/LivePermissionIssue.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct PopoverModel {
    std::vector<SessionSnapshot> sessions;
    KeypadLink link;
    bool phoneEnabled = false;
    bool phoneConnected = false;
    CheckSetupStatus checkSetupStatus = CheckSetupStatus::ok;
    double measuredFPS = 0;
    std::optional<std::string> deviceName;
    std::vector<AgentKind> installHints;
    std::string hookLine;
    std::optional<std::string> problem;
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes;
    std::unordered_map<AgentKind, AdapterPaletteSpec> identityPalettes;
    KeypadTheme keypadTheme = KeypadTheme::frosted;
    std::map<std::string, KeypadTheme> agentKeypadThemes;
    double orbBrightness = 1.0;
    bool followsReduceMotion = true;
    std::vector<AgentNotice> agentNotices;
    bool developerMode = false;
    std::unordered_set<AgentKind> approvalAgents;
    std::optional<BetaUpdateNotice> updateAvailable;
    std::optional<WhatsNewOffer> whatsNew;
    bool hasEmptyKeyAction = false;
    bool padOffloadVisible = false;
    PadImageRef keypadPreview;
    std::optional<PadPlan> keypadSnapshot;
    PopoverTileStyle tileStyle = PopoverTileStyle::detail;
    std::optional<PopoverTileImages> detailTiles;
    PopoverLayoutDescriptor layout;
    std::optional<LivePermissionIssue> permissionIssue;
    std::optional<TakeoverState> takeoverState;
    std::optional<PadPlan> presentedPlan;

    // The presented plan, else the keypad's, else a fresh grid plan of page 0.
    PadPlan effectivePlan() const;
    // Whether the keypad is out of our hands while it is connected.
    bool keypadReleased() const;
};

}  // namespace vazadar
