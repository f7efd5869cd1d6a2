// The settings window on every tab but Keypad and Remote Hosts, dark and light, over
// preferences read from the fixtures. The Appearance page is shown colouring keys by state
// with a colour of the user's (dark) and by agent (light), its legend drawn.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/FixedSettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"
#include "Vazadar/VazadarUI/Settings/Appearance/AppearanceTab.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/LegendCell.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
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
    if (tab == SettingsTab::appearance) {
        // A copy in the temporary home: the page's settings are set on it.
        auto copy = std::make_shared<PreferencesStore>(context.home / (std::string("appearance-") + (dark ? "dark" : "light") + ".json"));
        const auto stored = defaults->storedValues();
        for (const auto& [key, value] : stored.items()) copy->set(key, value);
        if (dark) {
            copy->set(VazadarSettingsKey::colourKeysBy, "state");
            copy->set(VazadarSettingsKey::keyGlyphs, false);
            copy->set(VazadarSettingsKey::providerAppIcons, false);
            copy->set(VazadarSettingsKey::stateColours, JSON{{"done", "#22c55e"}, {"working", "#3b82f6"},
                                                             {"waiting", "#ef4444"}, {"idle", "#6b7280"}});
        }
        defaults = copy;
    }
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
    if (tab == SettingsTab::appearance) {
        // Shown off screen until every legend orb is drawn.
        root->setAttribute(Qt::WA_DontShowOnScreen);
        root->resize(1040, 820);
        root->show();
        QElapsedTimer clock;
        clock.start();
        const auto drawn = [&] {
            auto* page = dynamic_cast<AppearanceTab*>(root->findChild<QWidget*>(QStringLiteral("AppearanceTab")));
            if (!page) return true;
            for (auto* cell : page->legend())
                if (cell->orb()->shownImage().isNull()) return false;
            return true;
        };
        while (!drawn() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return root;
}

}  // namespace

std::vector<WindowShot> settingsWindowShots() {
    std::vector<WindowShot> shots;
    for (auto tab : allCases<SettingsTab>) {
        if (tab == SettingsTab::sync) continue;  // never selected: it shows the Account page
        if (tab == SettingsTab::keypad) continue;  // drawn live over a simulated keypad
        if (tab == SettingsTab::remote) continue;  // drawn live over a stand-in ssh
        for (bool dark : {true, false}) {
            shots.push_back({"settings-" + slug(tab) + (dark ? "-dark" : "-light"), QSize(1040, 820),
                             [tab, dark](const WindowShotContext& context) { return settingsWindow(context, tab, dark); }});
        }
    }
    return shots;
}

}  // namespace vazadar
