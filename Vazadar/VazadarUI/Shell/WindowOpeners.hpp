#pragma once
// The ordinary windows: welcome (onboarding), settings, feedback and acknowledgements. Each
// is created on first opening, hidden (not destroyed) when closed, and brought back to the
// front by the next opening. Their contents are placeholders until their pages land.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Shell/ShellSurfaces.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class AppFonts;

class WindowOpeners {
public:
    // The preference under which the settings window's geometry is kept.
    static constexpr const char* settingsFrameKey = "VazadarSettings-0300";

    // `closeSurfaces` closes the popover and the overlay before a window opens; `fonts` (none:
    // the widgets' own) outlives the windows.
    WindowOpeners(std::shared_ptr<PreferencesStore> defaults, std::function<void()> closeSurfaces,
                  AppFonts* fonts = nullptr);
    ~WindowOpeners();

    void showOnboardingWindow();
    void openSettingsWindow(std::optional<std::string> tab, std::optional<ShellSurfaces::DeviceFocus> device);
    void openFeedbackWindow();
    void openAcknowledgementsWindow();

    QWidget* settingsWindow() const { return settings_.get(); }
    QWidget* welcomeWindow() const { return welcome_.get(); }
    // The selection the settings window shows (tab, device focus).
    const std::optional<std::string>& settingsTab() const { return settingsTab_; }

private:
    void bringToFront(QWidget& window);

    std::shared_ptr<PreferencesStore> defaults_;
    std::function<void()> closeSurfaces_;
    AppFonts* fonts_;
    std::unique_ptr<QWidget> welcome_;
    std::unique_ptr<QWidget> settings_;
    std::unique_ptr<QWidget> feedback_;
    std::unique_ptr<QWidget> acknowledgements_;
    std::unique_ptr<QObject> settingsFrameSaver_;
    std::optional<std::string> settingsTab_;
    std::optional<ShellSurfaces::DeviceFocus> settingsDevice_;
};

}  // namespace vazadar
