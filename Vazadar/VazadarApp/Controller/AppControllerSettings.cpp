#include "Vazadar/VazadarApp/Controller/AppController.hpp"

#include <algorithm>

#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

void AppController::recordUIEvent(UICounter counter) {
    if (telemetry_) telemetry_->recordUIEvent(counter);
}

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

void AppController::buildSettingsFiles() {
    settingsFiles_ = std::make_shared<SettingsFileHost>(
        defaults_, appShortVersion(), [weak = weak_from_this()](const std::vector<std::string>& changedKeys) {
            if (auto self = weak.lock()) self->settingsImportApplied(changedKeys);
        });
}

SettingsDocument AppController::captureSettingsSnapshot() const { return settingsFiles_->captureSettingsSnapshot(); }

std::expected<void, std::string> AppController::undoSettingsImport() {
    checkOnMain(__func__);
    return settingsFiles_->undoSettingsImport();
}

const std::optional<SettingsTransfer::Result>& AppController::settingsImportBackup() const {
    return settingsFiles_->settingsImportBackup();
}

void AppController::settingsImportApplied(const std::vector<std::string>& changedKeys) {
    checkOnMain(__func__);
    if (std::ranges::find(changedKeys, VazadarSettingsKey::showBackgroundSessions) != changedKeys.end())
        tracker_->setShowsBackgroundSessions(
            defaults_->boolean(VazadarSettingsKey::showBackgroundSessions).value_or(false));
    applyPreferences();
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
