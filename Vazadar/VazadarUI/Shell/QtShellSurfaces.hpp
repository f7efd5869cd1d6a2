#pragma once
// The shell's surfaces with Qt: the tray icon with its popover and overlay, and the windows.
#include <memory>

#include "Vazadar/VazadarApp/Shell/ShellSurfaces.hpp"
#include "Vazadar/VazadarUI/Shell/StatusItemController.hpp"
#include "Vazadar/VazadarUI/Shell/WindowOpeners.hpp"

namespace vazadar {

class AppController;
class AppFonts;

class QtShellSurfaces final : public ShellSurfaces {
public:
    // `fonts` (none: the widgets' own) outlives the surfaces.
    QtShellSurfaces(std::shared_ptr<AppController> controller, std::unique_ptr<TrayBackend> tray,
                    AppFonts* fonts = nullptr);
    ~QtShellSurfaces() override;

    void showPopover() override { statusItem_->showPopover(); }
    void toggleKeypadOverlay() override { statusItem_->toggleKeypadOverlay(); }
    void openSettings(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                      std::optional<DeviceFocus> device) override;
    void showOnboarding() override { windows_->showOnboardingWindow(); }
    void activate() override {}
    void refresh() override { statusItem_->refresh(); }

    StatusItemController& statusItem() { return *statusItem_; }
    WindowOpeners& windows() { return *windows_; }

private:
    std::weak_ptr<AppController> controller_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<WindowOpeners> windows_;
};

}  // namespace vazadar
