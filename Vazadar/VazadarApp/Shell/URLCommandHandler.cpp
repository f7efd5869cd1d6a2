#include "Vazadar/VazadarApp/Shell/URLCommandHandler.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Shell/URLCommand.hpp"
#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshot.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"

namespace vazadar {

URLCommandHandler::URLCommandHandler(std::shared_ptr<AppController> controller,
                                     std::function<ShellSurfaces*()> surfaces)
    : controller_(std::move(controller)), surfaces_(std::move(surfaces)) {}

const std::set<std::string>& URLCommandHandler::commandNames() {
    static const std::set<std::string> names{"on", "off", "toggle", "settings", "menu", "overlay", "update", "snapshot"};
    return names;
}

bool URLCommandHandler::keypadUsable(const TakeoverState& takeover, const TakeoverState& deviceState,
                                     bool hasIdentity) {
    if (!takeover.errorMessage() && !deviceState.errorMessage()) return true;
    return hasIdentity;
}

bool URLCommandHandler::handle(const std::string& url, const std::optional<std::filesystem::path>& snapshotFolder) {
    if (!URLCommand::isOwnScheme(url)) return false;
    const auto [command, argument] = URLCommand::of(url);
    AppLog::info("url: " + command + (argument.empty() ? "" : "/" + argument));
    if (!commandNames().contains(command)) return false;
    auto* surfaces = surfaces_ ? surfaces_() : nullptr;
    if (command == "on") {
        takeOver();
    } else if (command == "off") {
        controller_->requestTakeover(false);
    } else if (command == "toggle") {
        controller_->toggleTakeover();
    } else if (command == "settings") {
        if (argument == "keypad" || argument == "phone") {
            controller_->openSettings(SettingsTab::keypad, std::nullopt,
                                      argument == "keypad" ? SettingsDeviceFocus::keypad : SettingsDeviceFocus::phone);
        } else if (argument == "check-setup" || argument.empty()) {
            std::optional<SettingsTab> tab;
            if (!argument.empty()) tab = SettingsTab::checkSetup;
            if (surfaces) surfaces->openSettings(tab, std::nullopt, std::nullopt);
        } else {
            return false;
        }
    } else if (command == "menu") {
        if (surfaces) surfaces->showPopover();
    } else if (command == "overlay") {
        // Seam: AppController.toggleOverlay opens the topic picker while topics are grouped.
        if (surfaces) surfaces->toggleKeypadOverlay();
    } else if (command == "update") {
        // Seam: the self-updater's check comes with the updates subsystem.
        AppLog::info("url: update: updates are not part of this build");
    } else if (command == "snapshot") {
        controller_->saveKeypadSnapshot(snapshotFolder.value_or(KeypadSnapshot::defaultDirectory()));
    }
    return true;
}

void URLCommandHandler::takeOver() {
    const auto takeover = controller_->takeover();
    bool usable = false;
    if (!std::holds_alternative<TakeoverState::Disconnected>(takeover.value)) {
        const auto& device = controller_->device();
        const auto deviceState = device->state();
        usable = !std::holds_alternative<TakeoverState::Disconnected>(deviceState.value) &&
                 keypadUsable(takeover, deviceState, device->identity().has_value());
    }
    const bool wasIdle = !takeover.isSeized() && !std::holds_alternative<TakeoverState::Seizing>(takeover.value);
    controller_->requestTakeover(true);
    if (!controller_->onboardingDone() || !usable || !wasIdle) showMainSurface();
}

void URLCommandHandler::showMainSurface() {
    auto* surfaces = surfaces_ ? surfaces_() : nullptr;
    if (!surfaces) return;
    surfaces->activate();
    if (controller_->onboardingDone()) surfaces->showPopover();
    else surfaces->showOnboarding();
}

}  // namespace vazadar
