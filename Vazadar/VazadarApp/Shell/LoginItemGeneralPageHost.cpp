#include "Vazadar/VazadarApp/Shell/LoginItemGeneralPageHost.hpp"

#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

bool LoginItemGeneralPageHost::launchAtLoginEnabled() const { return loginItem_.status() == LoginItem::Status::enabled; }

std::expected<void, std::string> LoginItemGeneralPageHost::setLaunchAtLogin(bool enabled) {
    auto done = enabled ? loginItem_.registerItem() : loginItem_.unregisterItem();
    if (!done) return std::unexpected("Launch at login: " + done.error());
    defaults_->set(VazadarSettingsKey::launchAtLogin, enabled);
    return {};
}

}  // namespace vazadar
