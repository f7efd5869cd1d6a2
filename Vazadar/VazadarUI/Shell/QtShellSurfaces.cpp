#include "Vazadar/VazadarUI/Shell/QtShellSurfaces.hpp"

#include <QCoreApplication>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"

namespace vazadar {

QtShellSurfaces::QtShellSurfaces(std::shared_ptr<AppController> controller, std::unique_ptr<TrayBackend> tray,
                                 AppFonts* fonts)
    : statusItem_(std::make_unique<StatusItemController>(controller, std::move(tray), fonts)),
      windows_(std::make_unique<WindowOpeners>(
          controller->prefs().defaults,
          [this] {
              statusItem_->closePopover();
              statusItem_->closeKeypadOverlay();
          },
          fonts)) {
    PopoverShellHooks hooks;
    hooks.openSettings = [this](std::optional<std::string> tab, std::optional<AgentKind>,
                                std::optional<DeviceFocus> device) {
        windows_->openSettingsWindow(std::move(tab), device);
    };
    hooks.openFeedback = [this](bool) { windows_->openFeedbackWindow(); };
    hooks.quit = [] { QCoreApplication::quit(); };
    statusItem_->setPopoverHooks(std::move(hooks));
    WindowOpeners::Welcome welcome;
    welcome.controller = controller;
    welcome.orbs = statusItem_->orbStills();
    welcome.showPopover = [this] { statusItem_->showPopover(); };
    windows_->setWelcome(std::move(welcome));
}

void QtShellSurfaces::openSettings(std::optional<std::string> tab, std::optional<DeviceFocus> device) {
    windows_->openSettingsWindow(std::move(tab), device);
}

}  // namespace vazadar
