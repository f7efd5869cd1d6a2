#pragma once
// What the General settings page calls beyond its stored switches: the login item, the
// welcome window and the settings files. Main thread.
#include <expected>
#include <memory>
#include <string>

#include "Vazadar/VazadarApp/Settings/SettingsFileHost.hpp"

namespace vazadar {

class GeneralPageHost {
public:
    virtual ~GeneralPageHost() = default;

    virtual std::shared_ptr<PreferencesStore> defaults() const = 0;
    // Whether the login item starts this program, as the desktop reports it.
    virtual bool launchAtLoginEnabled() const = 0;
    // Registers or removes the login item; the sentence to show when that failed.
    virtual std::expected<void, std::string> setLaunchAtLogin(bool enabled) = 0;
    virtual void showWelcome() = 0;
    virtual std::shared_ptr<SettingsFileHost> settingsFiles() const = 0;
};

}  // namespace vazadar
