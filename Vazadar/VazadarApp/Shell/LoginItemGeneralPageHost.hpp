#pragma once
// The General page's host over the desktop's login item (an autostart entry), the settings
// files and an action that shows the welcome window.
#include <functional>

#include "Vazadar/VazadarApp/Settings/GeneralPageHost.hpp"
#include "Vazadar/VazadarApp/Shell/LoginItem.hpp"

namespace vazadar {

class LoginItemGeneralPageHost final : public GeneralPageHost {
public:
    LoginItemGeneralPageHost(std::shared_ptr<PreferencesStore> defaults, LoginItem loginItem,
                             std::shared_ptr<SettingsFileHost> settingsFiles, std::function<void()> showWelcome)
        : defaults_(std::move(defaults)),
          loginItem_(std::move(loginItem)),
          settingsFiles_(std::move(settingsFiles)),
          showWelcome_(std::move(showWelcome)) {}

    std::shared_ptr<PreferencesStore> defaults() const override { return defaults_; }
    bool launchAtLoginEnabled() const override;
    // The outcome is stored under "launchAtLogin"; a failure leaves it as it was.
    std::expected<void, std::string> setLaunchAtLogin(bool enabled) override;
    void showWelcome() override {
        if (showWelcome_) showWelcome_();
    }
    std::shared_ptr<SettingsFileHost> settingsFiles() const override { return settingsFiles_; }

private:
    std::shared_ptr<PreferencesStore> defaults_;
    LoginItem loginItem_;
    std::shared_ptr<SettingsFileHost> settingsFiles_;
    std::function<void()> showWelcome_;
};

}  // namespace vazadar
