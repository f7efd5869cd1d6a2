#include "Vazadar/VazadarApp/Agents/AgentsActions.hpp"

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Agents/AgentAppLocator.hpp"
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;

// The dictionary under `key` with `kind`'s entry set or removed.
void writeEntry(PreferencesStore& defaults, std::string_view key, const AgentKind& kind, std::optional<JSON> value) {
    auto stored = defaults.dictionary(key);
    JSON dictionary = stored && stored->is_object() ? *stored : JSON::object();
    if (value)
        dictionary[kind.rawValue] = std::move(*value);
    else
        dictionary.erase(kind.rawValue);
    defaults.set(key, std::move(dictionary));
}

}  // namespace

std::string AgentsActions::issueReportText(const std::string& adapter, const std::string& version,
                                           const std::string& integration,
                                           const std::optional<std::string>& lastHookError) {
    std::string text = "Adapter: " + adapter + "\nAdapter version: " + version + "\nIntegration: " + integration;
    if (lastHookError && !lastHookError->empty()) text += "\n" + *lastHookError;
    return text + "\n\nWhat happened:\n";
}

AgentsActions AgentsActions::make(const std::shared_ptr<AppController>& controller, std::function<void()> refresh,
                                  AgentsDesktop desktop, Diagnostics diagnostics,
                                  std::shared_ptr<const AgentAppLocator> locator, std::function<Date()> now) {
    std::weak_ptr<AppController> weak = controller;
    auto with = [weak](auto work) {
        return [weak, work](auto&&... arguments) {
            if (auto c = weak.lock()) work(*c, arguments...);
        };
    };
    AgentsActions actions;
    actions.setEnabled = with([refresh](AppController& c, const AgentKind& kind, bool on) {
        c.setAgent(kind, on);
        refresh();
    });
    actions.setHue = with([refresh](AppController& c, const AgentKind& kind, std::optional<double> hue) {
        writeEntry(*c.defaults(), Key::agentHues, kind, hue ? std::optional<JSON>(JSON(*hue)) : std::nullopt);
        AppLog::info("adapters: " + kind.rawValue + " hue " + (hue ? fmt::format("{:.0f}", *hue) : "default"));
        refresh();
    });
    actions.setKeyStyle = with([refresh](AppController& c, const AgentKind& kind, std::optional<KeypadTheme> style) {
        const auto raw = style ? std::string(toString(*style)) : std::string();
        writeEntry(*c.defaults(), Key::agentKeypadThemes, kind, style ? std::optional<JSON>(JSON(raw)) : std::nullopt);
        AppLog::info("adapters: " + kind.rawValue + " key style " + (style ? raw : "same as Appearance"));
        refresh();
    });
    // The registry marks the agent busy before it returns and refuses a second change while
    // one runs, so a double press starts one installer.
    actions.install = with([](AppController& c, const AgentKind& kind) { c.installIntegration(kind); });
    actions.uninstall = with([](AppController& c, const AgentKind& kind) { c.uninstallIntegration(kind); });
    actions.openApp = [locator, launch = desktop.launchApp](const AgentKind& kind) {
        if (kind != AgentKind::codex || !launch || !locator) return;
        if (auto found = locator->find(*AgentAppLocator::appIdentifier(kind))) launch(found->desktopID);
    };
    actions.setBackgroundSessions = with([refresh](AppController& c, bool on) {
        c.defaults()->set(Key::showBackgroundSessions, JSON(on));
        c.startTracking();
        c.applyRemoteHosts();
        refresh();
    });
    actions.setExternalAllowed = with([refresh](AppController& c, const AgentPaneModel& agent, bool allowed) {
        // An allow binds to the registration the user saw; without its fingerprint nothing is stored.
        if (allowed && !agent.externalFingerprint) return;
        c.setExternalAdapterAllowed(agent.descriptor.id, allowed, agent.externalFingerprint);
        refresh();
    });
    actions.setAPIEnabled = with([refresh](AppController& c, bool on) {
        c.defaults()->set(Key::adapterAPIEnabled, JSON(on));
        c.startAdapterAPI(false);
        refresh();
    });
    actions.regenerateToken = with([refresh](AppController& c) {
        c.regenerateAdapterAPIToken();
        refresh();
    });
    actions.diagnose = [run = desktop.runHookDiagnostics, diagnostics, refresh] {
        if (!run || diagnostics.running()) return;
        diagnostics.begin();
        refresh();
        run(refresh);
    };
    actions.copy = [copy = desktop.copy](const std::string& text) {
        if (copy) copy(text);
    };
    actions.openURL = [open = desktop.openURL](const std::string& url) {
        if (open) open(url);
    };
    actions.reportIssue = [feedback = desktop.openFeedback, now](const AgentPaneModel& agent) {
        if (!feedback) return;
        std::optional<std::string> error;
        if (agent.lastHookError) error = agent.lastHookError->lastErrorText(now());
        feedback(issueReportText(agent.descriptor.displayName, agent.descriptor.version, agent.statusSummary(), error));
    };
    return actions;
}

}  // namespace vazadar
