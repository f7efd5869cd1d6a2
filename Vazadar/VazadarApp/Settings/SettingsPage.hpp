#pragma once
// The page a settings tab shows: Remote Hosts and Developer fall back to General while their
// pages are not allowed; Account and Sync show the account page over the sync page.
#include "Vazadar/VazadarApp/Settings/SettingsTab.hpp"

namespace vazadar {

enum class SettingsPage { general, checkSetup, keypad, appearance, agents, remote, accountAndSync, developer, about };

struct SettingsPageChoice {
    SettingsPageChoice() = delete;
    static SettingsPage page(SettingsTab tab, bool remoteHostsAllowed, bool developerMode, bool demoAllowed);
};

}  // namespace vazadar
