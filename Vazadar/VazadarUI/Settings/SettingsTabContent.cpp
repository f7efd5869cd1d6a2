#include "Vazadar/VazadarUI/Settings/SettingsTabContent.hpp"

#include <QFileDialog>
#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/ControllerKeypadPageHost.hpp"
#include "Vazadar/VazadarApp/Controller/ControllerRemotePageHost.hpp"
#include "Vazadar/VazadarApp/Settings/FixedKeypadPageHost.hpp"
#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/FixedRemotePageHost.hpp"
#include "Vazadar/VazadarApp/Shell/LoginItemGeneralPageHost.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsTab.hpp"
#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshot.hpp"
#include "Vazadar/VazadarUI/Settings/About/AboutTab.hpp"
#include "Vazadar/VazadarUI/Settings/Appearance/AppearanceTab.hpp"
#include "Vazadar/VazadarUI/Settings/General/GeneralTab.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadTab.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesClient.hpp"
#include "Vazadar/VazadarUI/Services/Features/FeaturesTab.hpp"
#include "VazadarPlatform/System/ManagedPreferences.hpp"
#include "Vazadar/VazadarUI/Settings/Remote/RemoteTab.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"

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

// The Features tab over a client of its own; without an application, one that reaches no
// helper.
QWidget* featuresTab(const SettingsTabContent::Context& context) {
    FeaturesPane::Context pane;
    if (context.controller) {
        pane.client = ServicesClient::makeDefault(context.controller->mainQueue(), context.controller->services().facts());
        pane.windows.registry = context.controller->servicesWindows();
    } else {
        pane.client = ServicesClient::make(std::make_shared<QtMainQueue>(), nullptr);
        pane.windows.registry = std::make_shared<ServicesWindowRegistry>();
    }
    pane.windows.defaults = context.defaults;
    pane.chooseFile = [](const QString& proposed) -> std::optional<std::filesystem::path> {
        const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), proposed, "JSON (*.json *.jsonl);;Text (*.txt)");
        if (chosen.isEmpty()) return std::nullopt;
        return std::filesystem::path(chosen.toStdString());
    };
    return new FeaturesTab(std::move(pane));
}

}  // namespace

QWidget* SettingsTabContent::make(SettingsPage page, const Context& context) {
    if (page == SettingsPage::keypad) {
        std::shared_ptr<KeypadPageHost> host;
        if (context.controller) {
            host = std::make_shared<ControllerKeypadPageHost>(context.controller);
        } else {
            FixedKeypadPageHost::Values values;
            values.accountAvailable = context.host && context.host->accountAvailable();
            host = std::make_shared<FixedKeypadPageHost>(
                context.defaults ? context.defaults : std::make_shared<PreferencesStore>(), std::move(values));
        }
        KeypadTab::Options options;
        options.still = context.still;
        options.selection = context.selection;
        return new KeypadTab(host, std::move(options));
    }
    const auto defaults = context.controller ? context.controller->prefs().defaults
                                             : (context.defaults ? context.defaults : std::make_shared<PreferencesStore>());
    if (page == SettingsPage::appearance) {
        AppearanceTab::Options options;
        if (auto controller = context.controller) {
            options.chooseLayout = [weak = std::weak_ptr<AppController>(controller)](PopoverLayoutPreference layout) {
                if (auto c = weak.lock()) c->choosePopoverLayout(layout);
            };
        }
        return new AppearanceTab(defaults, std::move(options));
    }
    if (page == SettingsPage::general) {
        if (auto controller = context.controller)
            return new GeneralTab(std::make_shared<LoginItemGeneralPageHost>(
                defaults, LoginItem::forCurrentUser(), controller->settingsFiles(), context.showWelcome));
        // Pictures: no login item to read, settings files over the shown settings.
        return new GeneralTab(std::make_shared<LoginItemGeneralPageHost>(
            defaults, LoginItem({}, {}), std::make_shared<SettingsFileHost>(defaults, appShortVersion()),
            context.showWelcome));
    }
    if (page == SettingsPage::remote) {
        if (context.controller) return new RemoteTab(std::make_shared<ControllerRemotePageHost>(context.controller));
        return new RemoteTab(std::make_shared<FixedRemotePageHost>(defaults));
    }
    if (page == SettingsPage::agents) {
        AgentsTab::Options options;
        options.still = context.still;
        options.selection = context.selection;
        options.defaults = context.controller ? context.controller->defaults() : context.defaults;
        options.orbs = context.orbs;
        return new AgentsTab(context.controller ? AgentsTab::live(context.controller, context.openFeedback) : AgentsTab::plain(),
                             std::move(options));
    }
    if (page == SettingsPage::about) {
        AboutTab::Options options;
        options.defaults = defaults;
        options.versionLine = appVersionWithBuild();
        options.shortVersion = appShortVersion();
        options.reportBug = context.reportBug;
        options.showAcknowledgements = context.showAcknowledgements;
        options.forcedOptOut = TelemetrySettingsControls::managedOptOut(std::make_shared<ManagedPreferences>());
        auto openURL = context.openURL;
        if (!openURL) openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
        if (auto controller = context.controller) {
            const std::weak_ptr<AppController> weak = controller;
            options.openURL = openURL;
            options.saveKeypadSnapshot = [weak]() -> std::optional<std::filesystem::path> {
                if (auto c = weak.lock()) return c->saveKeypadSnapshot(KeypadSnapshot::defaultDirectory());
                return std::nullopt;
            };
            // The snapshot is a folder of its own: opening it shows what was written.
            options.revealFile = [openURL](const std::filesystem::path& written) {
                openURL(QUrl::fromLocalFile(QString::fromStdString(written.string())));
            };
            options.preferenceChanged = [weak] {
                if (auto c = weak.lock()) c->applyPreferences();
            };
        }
        return new AboutTab(std::move(options));
    }
    // Seam: each page's own widget replaces its empty column as the page lands.
    auto* column = new QWidget;
    column->setObjectName(pageName(page));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    // The Features tab fills the developer page until the page has sections of its own.
    if (page == SettingsPage::developer && (!context.host || context.host->ownerDeveloperMode()))
        layout->addWidget(featuresTab(context));
    return column;
}

}  // namespace vazadar
