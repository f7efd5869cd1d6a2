#pragma once
// The settings window's tabs, in sidebar order. The raw value is the tab's title.
#include <optional>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class SettingsTab { general, checkSetup, keypad, appearance, agents, remote, account, sync, developer, about };

template <>
struct RawValueNames<SettingsTab> {
    static constexpr std::string_view typeName = "SettingsTab";
    static constexpr RawValueTable<SettingsTab, 10> table{{
        {SettingsTab::general, "General"},
        {SettingsTab::checkSetup, "Check setup"},
        {SettingsTab::keypad, "Keypad"},
        {SettingsTab::appearance, "Appearance"},
        {SettingsTab::agents, "Agents"},
        {SettingsTab::remote, "Remote Hosts"},
        {SettingsTab::account, "Account"},
        {SettingsTab::sync, "Sync"},
        {SettingsTab::developer, "Developer"},
        {SettingsTab::about, "About"},
    }};
};

struct SettingsTabs {
    SettingsTabs() = delete;

    static std::string_view title(SettingsTab tab) { return toString(tab); }
    // The name of the tab's symbol image.
    static std::string_view symbol(SettingsTab tab);
    // None for About.
    static std::optional<std::string_view> subtitle(SettingsTab tab);
    // The tab of a case name ("checkSetup"), as surfaces that hold tabs as text name them.
    static std::optional<SettingsTab> named(std::string_view caseName);
    // The tabs the sidebar lists: never Sync; Remote Hosts only while remote hosts are
    // allowed; Developer only in developer mode or while demos are allowed.
    static std::vector<SettingsTab> sidebarTabs(bool remoteHostsAllowed, bool developerMode, bool demoAllowed);
};

}  // namespace vazadar
