#pragma once
// The General page of the settings window: the login item and takeover at launch, the menu
// bar's waiting indicator and closing on outside clicks, the two global shortcuts, settings
// files, and the welcome window again. Switches store their settings at once; the login item
// goes through the desktop and shows what it reports.
#include <QWidget>

#include <memory>
#include <string_view>
#include <vector>

#include "Vazadar/VazadarApp/Settings/GeneralPageHost.hpp"
#include "Vazadar/VazadarUI/Tasks/CoalescedCall.hpp"

namespace vazadar {

class KeyCombo;
class KitText;
class SettingsButton;
class SettingsFileControls;
class SettingsSegmented;
class SettingsSwitch;

class GeneralTab final : public QWidget {
public:
    explicit GeneralTab(std::shared_ptr<GeneralPageHost> host, QWidget* parent = nullptr);
    ~GeneralTab() override;

    // Reads the stored settings and the login item again.
    void refresh();

    SettingsSwitch* loginSwitch() const { return login_; }
    // Why the login item could not be changed; hidden otherwise.
    KitText* loginError() const { return loginError_; }
    SettingsSwitch* takeOverSwitch() const { return takeOver_; }
    SettingsSegmented* waiting() const { return waiting_; }
    SettingsSwitch* hideSwitch() const { return hide_; }
    SettingsSwitch* toggleShortcut() const { return toggleHotKey_; }
    SettingsSwitch* menuShortcut() const { return menuHotKey_; }
    KeyCombo* toggleKeys() const { return toggleKeys_; }
    SettingsFileControls* fileControls() const { return files_; }
    SettingsButton* welcomeButton() const { return welcome_; }

private:
    // A switch over a stored Boolean with its registered default.
    SettingsSwitch* storedSwitch(const QString& label, std::string_view key, bool fallback);

    std::shared_ptr<GeneralPageHost> host_;
    std::shared_ptr<PreferencesStore> defaults_;
    std::vector<std::pair<SettingsSwitch*, std::pair<std::string_view, bool>>> stored_;
    SettingsSwitch* login_;
    KitText* loginError_;
    SettingsSwitch* takeOver_;
    SettingsSegmented* waiting_;
    SettingsSwitch* hide_;
    SettingsSwitch* toggleHotKey_;
    SettingsSwitch* menuHotKey_;
    KeyCombo* toggleKeys_ = nullptr;
    SettingsFileControls* files_ = nullptr;
    SettingsButton* welcome_;
    uint64_t defaultsObserver_ = 0;
    CoalescedCall refreshLater_{this, [this] { refresh(); }};
};

}  // namespace vazadar
