#pragma once
// The page of one settings tab. Pages that are not built yet show an empty column under their
// tab's header.
#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsPage.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"

class QWidget;

namespace vazadar {

class AppController;

struct SettingsTabContent {
    SettingsTabContent() = delete;

    // A new page widget for `page`; `still` when it is drawn as a picture. The controller may be
    // none (pictures without an application).
    static QWidget* make(SettingsPage page, const std::shared_ptr<AppController>& controller, bool still,
                         const std::shared_ptr<SettingsSelection>& selection);
};

}  // namespace vazadar
