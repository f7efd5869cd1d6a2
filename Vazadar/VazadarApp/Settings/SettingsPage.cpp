#include "Vazadar/VazadarApp/Settings/SettingsPage.hpp"

namespace vazadar {

SettingsPage SettingsPageChoice::page(SettingsTab tab, bool remoteHostsAllowed, bool developerMode, bool demoAllowed) {
    switch (tab) {
        case SettingsTab::general: return SettingsPage::general;
        case SettingsTab::checkSetup: return SettingsPage::checkSetup;
        case SettingsTab::keypad: return SettingsPage::keypad;
        case SettingsTab::appearance: return SettingsPage::appearance;
        case SettingsTab::agents: return SettingsPage::agents;
        case SettingsTab::remote: return remoteHostsAllowed ? SettingsPage::remote : SettingsPage::general;
        case SettingsTab::account:
        case SettingsTab::sync: return SettingsPage::accountAndSync;
        case SettingsTab::developer: return developerMode || demoAllowed ? SettingsPage::developer : SettingsPage::general;
        case SettingsTab::about: return SettingsPage::about;
    }
    return SettingsPage::general;
}

}  // namespace vazadar
