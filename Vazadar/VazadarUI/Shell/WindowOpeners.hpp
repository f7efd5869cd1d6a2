#pragma once
// The ordinary windows: welcome (onboarding), settings, feedback and acknowledgements. Each
// is created on first opening, hidden (not destroyed) when closed, and brought back to the
// front by the next opening. The welcome window shows the onboarding pages once it knows the
// controller; the others are placeholders until their pages land.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Shell/ShellSurfaces.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class AppController;
class AppFonts;
class OrbStillSource;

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

    void showOnboardingWindow();
    void openSettingsWindow(std::optional<std::string> tab, std::optional<ShellSurfaces::DeviceFocus> device);
    void openFeedbackWindow();
    void openAcknowledgementsWindow();

    QWidget* settingsWindow() const { return settings_.get(); }
    QWidget* welcomeWindow() const { return welcomeWindow_.get(); }
    // The selection the settings window shows (tab, device focus).
    const std::optional<std::string>& settingsTab() const { return settingsTab_; }

private:
    void bringToFront(QWidget& window);
    std::unique_ptr<QWidget> makeOnboardingWindow();

    std::shared_ptr<PreferencesStore> defaults_;
    std::function<void()> closeSurfaces_;
    AppFonts* fonts_;
    Welcome welcome_;
    std::unique_ptr<QWidget> welcomeWindow_;
    std::unique_ptr<QWidget> settings_;
    std::unique_ptr<QWidget> feedback_;
    std::unique_ptr<QWidget> acknowledgements_;
    std::unique_ptr<QObject> settingsFrameSaver_;
    std::optional<std::string> settingsTab_;
    std::optional<ShellSurfaces::DeviceFocus> settingsDevice_;
};

}  // namespace vazadar
