#pragma once
// What the popover's live actions need of the shell and of neighbours the controller does not
// own. Each empty closure does nothing.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Vazadar/VazadarApp/Popover/CheckSetupStatus.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverDetailTiles.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsDeviceFocus.hpp"
#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

struct PopoverShellHooks {
    // Hides the orb images, closes the popover and the keypad overlay.
    std::function<void()> closePopover;
    std::function<void(std::optional<std::string> tab, std::optional<AgentKind> agent,
                       std::optional<SettingsDeviceFocus> device)>
        openSettings;
    // False for general feedback, true for a bug report.
    std::function<void(bool bugReport)> openFeedback;
    std::function<void()> quit;
    std::function<void(const URL&)> openURL;
    // Shows the file in the file manager, else opens its folder.
    std::function<void(const std::filesystem::path&)> revealFile;
    // Asks the popover to rebuild after a change the controller does not announce.
    std::function<void()> rebuild;
    std::function<void()> dismissWhatsNew;
    std::function<void()> showWhatsNew;
    std::function<void(const WhatsNewOffer&)> showUpdateWhatsNew;
    std::function<void()> installUpdate;
    // The folder keypad snapshots go to.
    std::filesystem::path snapshotFolder;
};

// The values of neighbours not owned by the controller; idle until they exist.
struct PopoverNeighbours {
    CheckSetupStatus checkSetupStatus = CheckSetupStatus::ok;
    UpdateState updateState;
    std::string installedVersion;
    std::optional<BetaUpdateNotice> updateNotice;
    std::optional<WhatsNewOffer> whatsNew;
    // The popover's rendered detail tiles and the layout in force.
    std::optional<PopoverDetailTiles> detailTiles;
    PopoverLayoutDescriptor layout;
    std::optional<std::pair<PadPlan, PadImageRef>> popoverLayoutPreview;
};

}  // namespace vazadar
