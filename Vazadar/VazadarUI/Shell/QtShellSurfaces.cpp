#include "Vazadar/VazadarUI/Shell/QtShellSurfaces.hpp"

#include <QCoreApplication>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"

namespace vazadar {

QtShellSurfaces::QtShellSurfaces(std::shared_ptr<AppController> controller, std::unique_ptr<TrayBackend> tray,
                                 AppFonts* fonts)
    : controller_(controller),
      statusItem_(std::make_unique<StatusItemController>(controller, std::move(tray), fonts)),
      windows_(std::make_unique<WindowOpeners>(
          controller->prefs().defaults,
          [this] {
              statusItem_->closePopover();
              statusItem_->closeKeypadOverlay();
          },
          fonts)) {
    windows_->setController(controller);
    controller->setSettingsOpener([this](std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                                         std::optional<DeviceFocus> device) {
        windows_->openSettingsWindow(tab, std::move(agent), device);
    });
    PopoverShellHooks hooks;
    hooks.openSettings = [weak = std::weak_ptr<AppController>(controller)](
                             std::optional<std::string> tab, std::optional<AgentKind> agent,
                             std::optional<DeviceFocus> device) {
        std::optional<SettingsTab> chosen;
        if (tab) chosen = SettingsTabs::named(*tab);
        if (auto controller = weak.lock()) controller->openSettings(chosen, std::move(agent), device);
    };
    hooks.openFeedback = [this](bool bugReport) { windows_->openFeedbackWindow(bugReport, std::nullopt); };
    hooks.quit = [] { QCoreApplication::quit(); };
    statusItem_->setPopoverHooks(std::move(hooks));
    WindowOpeners::Welcome welcome;
    welcome.controller = controller;
    welcome.orbs = statusItem_->orbStills();
    welcome.showPopover = [this] { statusItem_->showPopover(); };
    windows_->setWelcome(std::move(welcome));
}

QtShellSurfaces::~QtShellSurfaces() {
    // The controller may outlive the windows.
    if (auto controller = controller_.lock()) controller->setSettingsOpener({});
}

void QtShellSurfaces::openSettings(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                                   std::optional<DeviceFocus> device) {
    windows_->openSettingsWindow(tab, std::move(agent), device);
}

}  // namespace vazadar
