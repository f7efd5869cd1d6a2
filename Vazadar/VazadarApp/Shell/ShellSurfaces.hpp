#pragma once
// What the shell's logic asks of the user interface: the tray popover, the keypad overlay
// and the windows. Implemented with Qt in VazadarUI; main thread only.
#include <optional>

#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

class ShellSurfaces {
public:
    // Focus of the keypad settings page.
    using DeviceFocus = SettingsDeviceFocus;

    virtual ~ShellSurfaces() = default;

    // Shows the tray popover (closing the overlay first).
    virtual void showPopover() = 0;
    // Shows the keypad overlay, or closes both popover surfaces when either is visible.
    virtual void toggleKeypadOverlay() = 0;
    // Opens the settings window on the request; no tab, agent or device keep the selection.
    virtual void openSettings(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                              std::optional<DeviceFocus> device) = 0;
    virtual void showOnboarding() = 0;
    // Brings the application's windows forward.
    virtual void activate() = 0;
    // Redraws the tray icon after the hot keys' or other settings changed.
    virtual void refresh() = 0;
};

}  // namespace vazadar
