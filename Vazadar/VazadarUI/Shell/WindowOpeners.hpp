#pragma once
// The ordinary windows: welcome (onboarding), settings, feedback and acknowledgements. Each
// is created on first opening, hidden (not destroyed) when closed, and brought back to the
// front by the next opening. The welcome window shows the onboarding pages once it knows the
// controller; the settings window hosts the settings root over the one shared selection; the
// feedback and acknowledgements windows are placeholders until their pages land.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Acknowledgements/AcknowledgementsView.hpp"
#include "Vazadar/VazadarApp/Shell/ShellSurfaces.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class AppController;
class AppFonts;
class OrbStillSource;
class SettingsRoot;

class WindowOpeners {
public:
    // The preference under which the settings window's geometry is kept.
    static constexpr const char* settingsFrameKey = "VazadarSettings-0300";

    // `closeSurfaces` closes the popover and the overlay before a window opens; `fonts` (none:
    // the widgets' own) outlives the windows.
    WindowOpeners(std::shared_ptr<PreferencesStore> defaults, std::function<void()> closeSurfaces,
                  AppFonts* fonts = nullptr);
    ~WindowOpeners();

    // What the welcome window's onboarding pages draw with; without a controller the window is
    // a placeholder.
    struct Welcome {
        std::shared_ptr<AppController> controller;
        std::shared_ptr<OrbStillSource> orbs;
        std::function<void()> showPopover;
    };
    void setWelcome(Welcome welcome) { welcome_ = std::move(welcome); }

    // The controller the settings window shows; without one it lists the pages allowed by
    // default.
    void setController(std::shared_ptr<AppController> controller) { controller_ = std::move(controller); }
    // Whether the desktop wants dark windows; none: the desktop's GSettings.
    void setPrefersDark(std::function<bool()> prefersDark) { prefersDark_ = std::move(prefersDark); }

    void showOnboardingWindow();
    // Applies the request to the shared selection, then brings the window to the front.
    void openSettingsWindow(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                            std::optional<SettingsDeviceFocus> device);
    void openFeedbackWindow();
    void openAcknowledgementsWindow();
    // The acknowledgements window over `sources`, themed like the settings window.
    std::unique_ptr<QWidget> makeAcknowledgementsWindow(AcknowledgementsView::Sources sources) const;
    QWidget* acknowledgementsWindow() const { return acknowledgements_.get(); }

    QWidget* settingsWindow() const { return settings_.get(); }
    SettingsRoot* settingsRoot() const;
    QWidget* welcomeWindow() const { return welcomeWindow_.get(); }
    // The selection every settings window shows; made on first use.
    const std::shared_ptr<SettingsSelection>& settingsSelection();

private:
    void bringToFront(QWidget& window);
    std::unique_ptr<QWidget> makeOnboardingWindow();
    std::unique_ptr<QWidget> makeSettingsWindow();

    std::shared_ptr<PreferencesStore> defaults_;
    std::function<void()> closeSurfaces_;
    AppFonts* fonts_;
    Welcome welcome_;
    std::unique_ptr<QWidget> welcomeWindow_;
    std::unique_ptr<QWidget> settings_;
    std::unique_ptr<QWidget> feedback_;
    std::unique_ptr<QWidget> acknowledgements_;
    std::unique_ptr<QObject> settingsFrameSaver_;
    std::shared_ptr<AppController> controller_;
    std::function<bool()> prefersDark_;
    std::shared_ptr<SettingsSelection> selection_;
};

}  // namespace vazadar
