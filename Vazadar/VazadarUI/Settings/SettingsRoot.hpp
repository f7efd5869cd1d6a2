#pragma once
// The settings window's root: the shell around the selected tab's page, themed after the
// desktop's light or dark wish and the stored typeface, kept in step with the shared
// selection and the application's policy flags.
#include <QWidget>

#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsRootState.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsTabContent.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class AppController;
class AppFonts;
class OrbStillSource;
class SettingsShell;

class SettingsRoot : public QWidget {
public:
    struct Environment {
        std::shared_ptr<AppController> controller;  // none: pictures and tests without one
        std::shared_ptr<SettingsHost> host;
        std::shared_ptr<SettingsSelection> selection;
        std::shared_ptr<PreferencesStore> defaults;
        AppFonts* fonts = nullptr;
        // Whether the desktop wants dark windows; read at every theming.
        std::function<bool()> prefersDark;
        bool scrolls = true;
        bool still = false;
        QString version;
        // Shows the welcome window; none in pictures.
        std::function<void()> showWelcome;
        // The shell's still orbs; none: the pages draw their own.
        std::shared_ptr<OrbStillSource> orbs;
        // Opens the feedback window as a bug report with a text; none in pictures.
        std::function<void(const std::string& text)> openFeedback;
        // Open the feedback window as a bug report and the acknowledgements; none in pictures.
        std::function<void()> reportBug;
        std::function<void()> showAcknowledgements;
    };

    explicit SettingsRoot(Environment environment, QWidget* parent = nullptr);
    ~SettingsRoot() override;

    SettingsShell* shell() const { return shell_; }
    SettingsRootState& state() { return *state_; }
    const Theme& theme() const { return theme_; }
    // Themes again from the desktop and the stored typeface; nothing when unchanged.
    void retheme();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    SettingsTabContent::Context content() const;

    Environment env_;
    std::unique_ptr<SettingsRootState> state_;
    SettingsShell* shell_;
    Theme theme_;
    bool themed_ = false;
    SettingsTab shownTab_;
    SettingsPage shownPage_;
    uint64_t shownRequest_ = 0;
    ObserverID stateObserver_ = 0;
    ObserverID hostObserver_ = 0;
    uint64_t defaultsObserver_ = 0;
};

}  // namespace vazadar
