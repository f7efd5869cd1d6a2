#pragma once
// What the popover model is built from: the controller's published values and those of its
// neighbours, read once per rebuild.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverDetailTiles.hpp"
#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"
#include "Vazadar/VazadarApp/Status/LivePermissionIssue.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct PopoverModelSource {
    // One built-in adapter in registry order.
    struct Adapter {
        AgentDescriptor descriptor;
        bool enabled = false;
        std::optional<IntegrationStatus> status;
    };

    std::vector<SessionSnapshot> sessions;
    std::optional<TakeoverState> takeover;
    bool phonePadEnabled = false;
    int64_t phonesConnected = 0;
    CheckSetupStatus checkSetupStatus = CheckSetupStatus::ok;
    double committedFPS = 0;
    std::optional<std::string> deviceName;
    std::vector<Adapter> adapters;
    HookServerState hookState;
    std::optional<HookEndpoint> hookEndpoint;
    std::optional<std::string> keypadProblem;
    std::optional<std::string> lastError;
    std::optional<std::string> trackerError;
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes;
    std::unordered_map<AgentKind, AdapterPaletteSpec> identityPalettes;
    KeypadTheme keypadTheme = KeypadTheme::frosted;
    std::map<std::string, KeypadTheme> agentKeypadThemes;
    bool developerMode = false;
    UpdateState updateState;
    std::string installedVersion;
    std::optional<BetaUpdateNotice> updateNotice;
    std::optional<WhatsNewOffer> whatsNew;
    bool hasEmptyKeyAction = false;
    bool padOffloadDismissed = false;
    std::optional<std::pair<PadPlan, PadImageRef>> popoverLayoutPreview;
    std::optional<std::pair<PadPlan, PadImageRef>> keypadLayoutPreview;
    std::optional<PadPlan> keypadSnapshot;
    bool usesDetailTiles = true;
    std::optional<PopoverDetailTiles> popoverDetailTiles;
    PopoverLayoutDescriptor popoverLayout;
    std::optional<LivePermissionIssue> permissionIssue;
};

}  // namespace vazadar
