#include "Vazadar/VazadarUI/Settings/SettingsTabContent.hpp"

#include <QVBoxLayout>
#include <QWidget>

namespace vazadar {

namespace {

const char* pageName(SettingsPage page) {
    switch (page) {
        case SettingsPage::general: return "GeneralTab";
        case SettingsPage::checkSetup: return "CheckSetupTab";
        case SettingsPage::keypad: return "KeypadTab";
        case SettingsPage::appearance: return "AppearanceTab";
        case SettingsPage::agents: return "AgentsTab";
        case SettingsPage::remote: return "RemoteTab";
        case SettingsPage::accountAndSync: return "AccountTab";
        case SettingsPage::developer: return "DeveloperTab";
        case SettingsPage::about: return "AboutTab";
    }
    return "GeneralTab";
}

}  // namespace

QWidget* SettingsTabContent::make(SettingsPage page, const std::shared_ptr<AppController>&, bool,
                                  const std::shared_ptr<SettingsSelection>&) {
    // Seam: each page's own widget replaces its empty column as the page lands.
    auto* column = new QWidget;
    column->setObjectName(pageName(page));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    return column;
}

}  // namespace vazadar
