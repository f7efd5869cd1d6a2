#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"

namespace vazadar {

void SettingsSelection::assignDevice(DeviceFocus device) {
    deviceFocus_ = device;
    observers_.notify(Field::deviceFocus);
    ++deviceFocusRequestID_;
    observers_.notify(Field::deviceFocusRequestID);
}

void SettingsSelection::select(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                               std::optional<DeviceFocus> device, bool accountAvailable) {
    if (tab) {
        if (*tab == SettingsTab::keypad && device == DeviceFocus::phone && !accountAvailable) {
            // The phone card lives with the account; without it the Account page explains.
            setTab(SettingsTab::account);
            clearDeviceFocus();
        } else {
            SettingsTab chosen = *tab;
            if (chosen == SettingsTab::sync) chosen = syncAvailable_ ? SettingsTab::account : SettingsTab::general;
            setTab(chosen);
            if (device) assignDevice(*device);
            else clearDeviceFocus();
        }
    } else if (device) {
        assignDevice(*device);
    }
    if (agent) {
        agent_ = std::move(*agent);
        observers_.notify(Field::agent);
    }
}

void SettingsSelection::setTab(SettingsTab tab) {
    tab_ = tab;
    observers_.notify(Field::tab);
}

void SettingsSelection::clearDeviceFocus() {
    deviceFocus_.reset();
    observers_.notify(Field::deviceFocus);
}

}  // namespace vazadar
