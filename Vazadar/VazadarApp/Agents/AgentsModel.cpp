#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"

#include "Vazadar/VazadarApp/Agents/AgentConfigFolders.hpp"
#include "Vazadar/VazadarApp/Agents/AgentPaletteWarnings.hpp"
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarIntegration/Core/IntegrationVariant.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include <algorithm>

#ifndef VAZADAR_ADAPTERS_WEB_PAGE
#define VAZADAR_ADAPTERS_WEB_PAGE ""
#endif

namespace vazadar {

namespace {

using K = IntegrationStatus::Kind;
using Key = VazadarSettingsKey;

std::string count(size_t n, const char* one, const char* many) {
    return n == 1 ? std::string("1 ") + one : std::to_string(n) + " " + many;
}

// What every built-in pane's source lines are made of.
struct BuiltinFacts {
    std::optional<std::string> age;  // since the last hook
    std::optional<std::filesystem::path> tool;
    std::string toolText;
    bool running = false;
    bool hooked = false;  // installed, needs review or outdated
    std::optional<std::string> version;
    std::string liveText;
    size_t local = 0;
};

std::vector<AgentSource> builtinSources(const AgentKind& kind, const BuiltinFacts& f, const AppController& controller,
                                        const std::string& listener, const AgentConfigFolders::Environment& env) {
    const bool found = f.tool.has_value();
    auto appValue = [&] {
        if (!found) return std::string("missing");
        if (f.running) return std::string("running");
        if (f.version) return "v" + *f.version;
        return std::string("found");
    };
    auto optionalHooks = [&] {
        AgentSource line{"Optional hooks", listener, "", false, false};
        if (f.hooked)
            line.value = f.age.value_or("no hook yet");
        else
            line.value = "not installed";
        line.ok = f.hooked && f.age.has_value();
        line.neutral = !line.ok;
        return line;
    };
    if (kind == AgentKind::claudeCode) {
        std::string cli = controller.cliVersion() ? *controller.cliVersion() : (found ? "found" : "missing");
        const auto& state = controller.hookState();
        std::string listenerValue;
        switch (state.kind) {
            case HookServerState::Case::listening: listenerValue = f.age.value_or("no events yet"); break;
            case HookServerState::Case::failed: listenerValue = state.message; break;
            case HookServerState::Case::stopped: listenerValue = "stopped"; break;
        }
        return {{"Claude Code", f.toolText, cli, found, false},
                {"Event listener", listener, listenerValue, state.kind == HookServerState::Case::listening, false},
                {"Session registry", AgentConfigFolders::claudeConfigDirectoryDisplay(env) + "/sessions", f.liveText,
                 true, false}};
    }
    if (kind == AgentKind::codex)
        return {{"Codex app", f.toolText, appValue(), found, !found},
                {"Threads", AgentConfigFolders::codexHomeDisplay(env), f.liveText, true, false},
                optionalHooks()};
    if (kind == AgentKind::antigravity) {
        std::string value = f.running ? "running" : found ? "found" : "missing";
        AgentSource hooks{"Optional hooks", listener, f.age.value_or("no hook yet"), f.age.has_value(),
                          !f.age.has_value()};
        return {{"Antigravity app", f.toolText, value, found, false},
                {"Conversation index", "~/.gemini/antigravity/conversation_summaries.db",
                 std::to_string(f.local) + " local conversations", true, false},
                hooks};
    }
    if (kind == AgentKind::zcode)
        return {{"ZCode app", f.toolText, appValue(), found, !found},
                {"Task files", AgentConfigFolders::zcodeStorageDisplay(env), f.liveText, true, false}};
    if (kind == AgentKind::kimiCode)
        return {{"Kimi Code app", f.toolText, appValue(), found, !found},
                {"Session index", "~/.kimi-code/session_index.jsonl", f.liveText, true, false},
                optionalHooks()};
    return {};
}

}  // namespace

const AgentKind& AgentsModel::adapterAPISelection() {
    static const AgentKind kind("vazadar.adapter-api");
    return kind;
}

const std::string& AgentsModel::adaptersWebPage() {
    static const std::string page = VAZADAR_ADAPTERS_WEB_PAGE;
    return page;
}

std::string AgentsModel::listenerAddress(const std::optional<HookEndpoint>& endpoint) {
    if (!endpoint) return "not listening";
    if (const auto* tcp = endpoint->asTCP()) return "127.0.0.1:" + std::to_string(tcp->port);
    return "private socket";
}

std::vector<AgentPaneModel> AgentsModel::pendingAccessAdapters() const {
    std::vector<AgentPaneModel> out;
    for (const auto& pane : external)
        if (pane.externalAccess == ExternalAdapterAccess::awaitingUser && pane.externalRegistered) out.push_back(pane);
    return out;
}

const AgentPaneModel* AgentsModel::pane(const AgentKind& kind) const {
    for (const auto* list : {&agents, &external})
        for (const auto& pane : *list)
            if (pane.id() == kind) return &pane;
    return nullptr;
}

const AgentPaneModel* AgentsModel::shownAgent(const AgentKind& selected) const {
    if (selected == adapterAPISelection()) return nullptr;
    if (const auto* found = pane(selected)) return found;
    return agents.empty() ? nullptr : &agents.front();
}

int64_t AgentsModel::enabledCount() const {
    return std::count_if(agents.begin(), agents.end(), [](const AgentPaneModel& p) { return p.enabled; });
}

int64_t AgentsModel::allowedExternalCount() const {
    return std::count_if(external.begin(), external.end(), [](const AgentPaneModel& p) {
        return p.externalAccess == ExternalAdapterAccess::allowed;
    });
}

AgentsModel AgentsModel::make(const AppController& controller, const AgentsPageFacts& facts, Date now) {
    const auto& tools = facts.tools;
    const auto& versions = facts.versions;
    AgentsModel model;
    model.endpointLine = PopoverText::hookListenerDescription(controller.hookEndpoint());
    const auto listener = listenerAddress(controller.hookEndpoint());
    const auto hues = controller.prefs().agentHues();
    const auto styles = controller.prefs().agentKeypadThemes();
    const auto env = AgentConfigFolders::processEnvironment();
    const auto supportFolder = AgentConfigFolders::supportFolderDisplay();
    const auto& registry = *controller.adapterRegistry();
    const auto status = registry.status();
    const auto busy = registry.busy();
    const auto& sessions = controller.sessions();
    auto userHue = [&](const AgentKind& kind) -> std::optional<double> {
        auto found = hues.find(kind.rawValue);
        if (found == hues.end()) return std::nullopt;
        return found->second;
    };
    auto keyStyle = [&](const AgentKind& kind) -> std::optional<KeypadTheme> {
        auto found = styles.find(kind.rawValue);
        if (found == styles.end()) return std::nullopt;
        return found->second;
    };

    for (const auto& adapter : registry.adapters()) {
        const auto& kind = adapter->descriptor().id;
        AgentPaneModel pane;
        pane.descriptor = adapter->descriptor();
        pane.enabled = adapter->isEnabled();
        if (auto found = status.find(kind); found != status.end()) pane.status = found->second;
        pane.busy = busy.contains(kind);
        pane.sessions = adapter->sessions(sessions);
        pane.userHue = userHue(kind);
        pane.keyStyle = keyStyle(kind);

        BuiltinFacts f;
        for (const auto& s : pane.sessions)
            if (s.host == localHost) ++f.local;
        const char* one = kind == AgentKind::codex ? "live thread" : kind == AgentKind::zcode ? "live task" : "live session";
        const char* many = kind == AgentKind::codex   ? "live threads"
                           : kind == AgentKind::zcode ? "live tasks"
                                                      : "live sessions";
        f.liveText = count(f.local, one, many);
        const auto health = controller.tracker() ? controller.tracker()->hookHealth(kind) : AgentHookHealth{};
        if (health.lastHookAt)
            f.age = PopoverText::relativeAgeText(now.timeIntervalSince(*health.lastHookAt));
        if (kind == AgentKind::claudeCode) {
            if (controller.cliURL()) f.tool = std::filesystem::path(*controller.cliURL());
        } else if (auto found = tools.find(kind); found != tools.end()) {
            f.tool = found->second;
        }
        f.toolText = f.tool ? PopoverText::abbreviatingWithTilde(f.tool->string()) : "not found";
        if (auto found = facts.runningApps.find(kind); found != facts.runningApps.end()) f.running = found->second > 0;
        if (auto found = status.find(kind); found != status.end())
            f.hooked = found->second.kind() == K::installed || found->second.kind() == K::needsReview ||
                       found->second.kind() == K::outdated;
        if (auto found = versions.find(kind); found != versions.end()) f.version = found->second;
        pane.sources = builtinSources(kind, f, controller, listener, env);
        pane.toolFound = f.tool.has_value();
        pane.files = AgentConfigFolders::integrationDetail(kind, supportFolder, IntegrationVariant::current().id, env);
        pane.hooksDelivering = health.lastHookAt.has_value();
        if (kind == AgentKind::claudeCode) {
            pane.sessionsPredatingHooks = facts.sessionsPredatingHooks;
            pane.lastHookError = facts.lastHookError;
        }
        model.agents.push_back(std::move(pane));
    }

    const bool providerAppIcons =
        controller.defaults()->boolean(Key::providerAppIcons).value_or(Key::Default::providerAppIcons);
    for (const auto& info : controller.externalAdapters()) {
        AgentPaneModel pane;
        pane.descriptor = info.descriptor;
        pane.enabled = info.access == ExternalAdapterAccess::allowed;
        for (const auto& s : sessions)
            if (s.agent == info.descriptor.id) pane.sessions.push_back(s);
        pane.userHue = userHue(info.descriptor.id);
        pane.keyStyle = keyStyle(info.descriptor.id);
        pane.toolFound = true;
        std::string links = "links";
        if (info.urlSchemes.empty()) links += " none";
        for (const auto& scheme : info.urlSchemes) links += " " + scheme + ":";
        const double seen = now.timeIntervalSince1970() - static_cast<double>(info.lastSeenAt);
        pane.sources = {
            {"Registration", "Adapter API", info.isRegistered ? "registered" : "disconnected", info.isRegistered,
             !info.isRegistered},
            {"Last request", info.descriptor.id.rawValue, PopoverText::relativeAgeText(seen), true, true},
            {"Sessions", links, count(static_cast<size_t>(std::max<int64_t>(info.sessionCount, 0)), "session", "sessions"),
             true, true}};
        pane.externalAccess = info.access;
        pane.externalRegistered = info.isRegistered;
        pane.notes = agentPaletteWarnings(info.warnings);
        pane.externalFingerprint = info.allowFingerprint();
        pane.hasCustomIcon = info.icon.has_value();
        if (info.isRegistered && pane.enabled && info.icon) {
            AdapterAppIcon icon{info.descriptor.id, info.icon->png28, info.icon->png56, info.icon->appBundleID};
            if (const auto& icons = controller.providerIcons()) {
                auto map = icons->retinaIcons(true, {icon});
                if (auto found = map.find(info.descriptor.id); found != map.end()) pane.iconPNG = found->second;
            } else {
                pane.iconPNG = info.icon->png56;
            }
        }
        pane.providerAppIcons = providerAppIcons;
        model.external.push_back(std::move(pane));
    }

    const auto& defaults = *controller.defaults();
    model.showBackgroundSessions =
        defaults.boolean(Key::showBackgroundSessions).value_or(Key::Default::showBackgroundSessions);
    model.api.enabled = defaults.boolean(Key::adapterAPIEnabled).value_or(Key::Default::adapterAPIEnabled);
    model.api.status = controller.adapterAPIStatus();
    model.api.discoveryPath = controller.adapterAPIDiscoveryFile().string();
    model.diagnosticsRunning = facts.diagnosticsRunning;
    model.diagnostics = facts.diagnostics;
    model.kimiServerRunning = facts.kimiServerRunning;
    return model;
}

}  // namespace vazadar
