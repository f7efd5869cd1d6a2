#include "Vazadar/VazadarApp/Settings/SettingsTab.hpp"

#include <utility>

namespace vazadar {

std::string_view SettingsTabs::symbol(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general: return "gearshape";
        case SettingsTab::checkSetup: return "checkmark.circle";
        case SettingsTab::keypad: return "square.grid.3x3";
        case SettingsTab::appearance: return "circle.lefthalf.filled";
        case SettingsTab::agents: return "person.2";
        case SettingsTab::remote: return "server.rack";
        case SettingsTab::account: return "person";
        case SettingsTab::sync: return "arrow.triangle.2.circlepath";
        case SettingsTab::developer: return "hammer";
        case SettingsTab::about: return "info.circle";
    }
    return "gearshape";
}

std::optional<std::string_view> SettingsTabs::subtitle(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general: return "Startup, the menu bar and the Vazadar menu, and shortcuts.";
        case SettingsTab::checkSetup: return "What Vazadar sees on this computer, in plain words.";
        case SettingsTab::keypad: return "Your keypad and your phones, and what their keys do.";
        case SettingsTab::appearance: return "How sessions look on the keys.";
        case SettingsTab::agents: return "Which agents put sessions on the keys, and how each one connects.";
        case SettingsTab::remote: return "Sessions from other machines, over SSH.";
        case SettingsTab::account: return "Your Vazadar account on this computer.";
        case SettingsTab::sync: return "Your settings on your other computers.";
        case SettingsTab::developer: return "Features and diagnostics for development.";
        case SettingsTab::about: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SettingsTab> SettingsTabs::named(std::string_view caseName) {
    static constexpr std::pair<std::string_view, SettingsTab> names[] = {
        {"general", SettingsTab::general}, {"checkSetup", SettingsTab::checkSetup}, {"keypad", SettingsTab::keypad},
        {"appearance", SettingsTab::appearance}, {"agents", SettingsTab::agents}, {"remote", SettingsTab::remote},
        {"account", SettingsTab::account}, {"sync", SettingsTab::sync}, {"developer", SettingsTab::developer},
        {"about", SettingsTab::about},
    };
    for (const auto& [name, tab] : names)
        if (name == caseName) return tab;
    return std::nullopt;
}

std::vector<SettingsTab> SettingsTabs::sidebarTabs(bool remoteHostsAllowed, bool developerMode, bool demoAllowed) {
    std::vector<SettingsTab> tabs;
    for (auto tab : allCases<SettingsTab>) {
        if (tab == SettingsTab::sync) continue;
        if (tab == SettingsTab::remote && !remoteHostsAllowed) continue;
        if (tab == SettingsTab::developer && !developerMode && !demoAllowed) continue;
        tabs.push_back(tab);
    }
    return tabs;
}

}  // namespace vazadar
