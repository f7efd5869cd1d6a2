// The settings window on every tab, dark and light, over preferences read from the fixtures.
#include <QString>

#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/FixedSettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

std::string slug(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general: return "general";
        case SettingsTab::checkSetup: return "check-setup";
        case SettingsTab::keypad: return "keypad";
        case SettingsTab::appearance: return "appearance";
        case SettingsTab::agents: return "agents";
        case SettingsTab::remote: return "remote";
        case SettingsTab::account: return "account";
        case SettingsTab::sync: return "sync";
        case SettingsTab::developer: return "developer";
        case SettingsTab::about: return "about";
    }
    return "general";
}

std::unique_ptr<QWidget> settingsWindow(const WindowShotContext& context, SettingsTab tab, bool dark) {
    // The stored settings the pages show, read by the real preferences reader.
    auto defaults = std::make_shared<PreferencesStore>(context.fixtures / "settings-preferences.json");
    auto selection = std::make_shared<SettingsSelection>(true);
    selection->select(tab, std::nullopt, std::nullopt, true);
    SettingsRoot::Environment env;
    // Every page listed: developer mode on.
    env.host = std::make_shared<FixedSettingsHost>(FixedSettingsHost::Flags{true, true, false, true});
    env.selection = selection;
    env.defaults = defaults;
    env.fonts = context.fonts;
    env.prefersDark = [dark] { return dark; };
    env.scrolls = false;
    env.still = true;
    env.version = QString::fromStdString(appShortVersion());
    auto root = std::make_unique<SettingsRoot>(std::move(env));
    if (context.fonts) AppFonts::install(root.get(), context.fonts);
    root->retheme();
    return root;
}

}  // namespace

std::vector<WindowShot> settingsWindowShots() {
    std::vector<WindowShot> shots;
    for (auto tab : allCases<SettingsTab>) {
        if (tab == SettingsTab::sync) continue;  // never selected: it shows the Account page
        for (bool dark : {true, false}) {
            shots.push_back({"settings-" + slug(tab) + (dark ? "-dark" : "-light"), QSize(1040, 820),
                             [tab, dark](const WindowShotContext& context) { return settingsWindow(context, tab, dark); }});
        }
    }
    return shots;
}

}  // namespace vazadar
