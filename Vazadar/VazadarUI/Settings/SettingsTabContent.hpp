#pragma once
// The page of one settings tab. Pages that are not built yet show an empty column under their
// tab's header.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsPage.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

class QUrl;
class QWidget;

namespace vazadar {

class AppController;
class OrbStillSource;

struct SettingsTabContent {
    SettingsTabContent() = delete;

    struct Context {
        // None: pictures and tests without an application, over `host` and `defaults`.
        std::shared_ptr<AppController> controller;
        std::shared_ptr<SettingsHost> host;
        std::shared_ptr<PreferencesStore> defaults;
        bool still = false;
        std::shared_ptr<SettingsSelection> selection;
        // Shows the welcome window; none in pictures.
        std::function<void()> showWelcome;
        // Still orbs for the pages' agents; a page without one draws its own.
        std::shared_ptr<OrbStillSource> orbs;
        // Opens the feedback window as a bug report with a text; none in pictures.
        std::function<void(const std::string& text)> openFeedback;
        // Open the feedback window as a bug report and the acknowledgements; none in pictures.
        std::function<void()> reportBug;
        std::function<void()> showAcknowledgements;
        // Opens a web page or a local folder; none: the desktop's default handler.
        std::function<void(const QUrl&)> openURL;
    };

    // A new page widget for `page`; `still` when it is drawn as a picture.
    static QWidget* make(SettingsPage page, const Context& context);
};

}  // namespace vazadar
