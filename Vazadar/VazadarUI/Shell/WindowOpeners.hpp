#pragma once
// The ordinary windows: welcome (onboarding), settings, feedback and acknowledgements. Each
// is created on first opening, hidden (not destroyed) when closed, and brought back to the
// front by the next opening. The welcome window shows the onboarding pages once it knows the
// controller; the settings window hosts the settings root over the one shared selection; the
// feedback window shows the controller's feedback model; the acknowledgements window is a
// placeholder until its page lands.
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
class FeedbackView;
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

    // What the welcome window's onboarding pages draw with (the orbs also the settings window's);
    // without a controller the welcome window is a placeholder.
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
    // Hands a link to the desktop; none: QDesktopServices.
    void setOpenURL(std::function<void(const std::string& url)> openURL) { openURL_ = std::move(openURL); }
    // Asks with "Open Email" / "Cancel"; true for "Open Email". None: a modal message box.
    using Alert = std::function<bool(const QString& message, const QString& informative)>;
    void setFeedbackAlert(Alert alert) { feedbackAlert_ = std::move(alert); }

    void showOnboardingWindow();
    // Applies the request to the shared selection, then brings the window to the front.
    void openSettingsWindow(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                            std::optional<SettingsDeviceFocus> device);
    // Opens the feedback window on the controller's model, fresh diagnostics in it; `prefill`
    // opens it as a bug report with `message`. Without a model: the e-mail fallback alert.
    void openFeedbackWindow(bool prefill, std::optional<std::string> message);
    void openAcknowledgementsWindow();
    // The acknowledgements window over `sources`, themed like the settings window.
    std::unique_ptr<QWidget> makeAcknowledgementsWindow(AcknowledgementsView::Sources sources) const;
    QWidget* acknowledgementsWindow() const { return acknowledgements_.get(); }

    QWidget* settingsWindow() const { return settings_.get(); }
    SettingsRoot* settingsRoot() const;
    QWidget* welcomeWindow() const { return welcomeWindow_.get(); }
    QWidget* feedbackWindow() const { return feedback_.get(); }
    FeedbackView* feedbackView() const;
    // The selection every settings window shows; made on first use.
    const std::shared_ptr<SettingsSelection>& settingsSelection();

private:
    void bringToFront(QWidget& window);
    std::unique_ptr<QWidget> makeOnboardingWindow();
    std::unique_ptr<QWidget> makeSettingsWindow();
    void openURL(const std::string& url) const;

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
    std::function<void(const std::string&)> openURL_;
    Alert feedbackAlert_;
    std::shared_ptr<SettingsSelection> selection_;
};

}  // namespace vazadar
