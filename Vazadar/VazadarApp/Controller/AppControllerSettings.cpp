#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

void AppController::openSettings(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                                 std::optional<SettingsDeviceFocus> device) {
    checkOnMain(__func__);
    if (tab == SettingsTab::keypad && device == SettingsDeviceFocus::phone && !accountAvailable()) {
        tab = SettingsTab::account;
        device.reset();
    }
    if (testConfiguration_ && testConfiguration_->openSettings) {
        testConfiguration_->openSettings(tab, std::move(agent), device);
        return;
    }
    if (settingsOpener_) settingsOpener_(tab, std::move(agent), device);
}

void AppController::setRemoteHostsAllowed(bool allowed) {
    checkOnMain(__func__);
    if (remoteHostsAllowed_ == allowed) return;
    remoteHostsAllowed_ = allowed;
    changed();
}

void AppController::installPaneSettingsOpener() {
    if (!paneBridge_) return;
    paneBridge_->setSettingsOpener([weak = weak_from_this()](PaneInputCommand::SettingsTarget target) {
        auto self = weak.lock();
        if (!self) return;
        using T = PaneInputCommand::SettingsTarget;
        switch (target) {
            case T::keypad: self->openSettings(SettingsTab::keypad, std::nullopt, std::nullopt); break;
            case T::phone: self->openSettings(SettingsTab::keypad, std::nullopt, SettingsDeviceFocus::phone); break;
            case T::checkSetup: self->openSettings(SettingsTab::checkSetup, std::nullopt, std::nullopt); break;
        }
    });
}

}  // namespace vazadar
