#include "Vazadar/VazadarApp/Controller/TrackingPolicy.hpp"

#include <fmt/format.h>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

SessionTrackingConfiguration TrackingPolicy::configuration(const AppPrefs& prefs,
                                                           const std::optional<std::string>& claudeCLI,
                                                           const AdapterRegistering::AgentSet& enabledAgents,
                                                           const std::string& hookSocketPath) {
    using Key = VazadarSettingsKey;
    const auto& store = *prefs.defaults;
    SessionTrackingConfiguration c;
    const auto port = store.integer(Key::hookPort);
    c.hookPort = port && *port >= 1024 && *port <= 65535 ? static_cast<uint16_t>(*port) : fallbackHookPort;
    c.hookToken = store.string(Key::hookToken).value_or("");
    c.remoteHosts = prefs.remoteHosts();
    c.showBackgroundSessions = store.boolean(Key::showBackgroundSessions).value_or(false);
    c.claudeCLI = claudeCLI;
    c.enabledAgents = enabledAgents;
    c.hookSocketPath = hookSocketPath;
    c.controlToken = std::nullopt;
    return c;
}

int64_t TrackingPolicy::recencyMinutes(const AppPrefs& prefs) {
    const auto stored = prefs.defaults->integer(VazadarSettingsKey::recencyMinutes).value_or(fallbackRecencyMinutes);
    if (stored < 1) return fallbackRecencyMinutes;
    return std::min(stored, maximumRecencyMinutes);
}

std::unordered_set<AgentKind> TrackingPolicy::expectedHookAgents(const AdapterRegistering::StatusMap& status) {
    using Kind = IntegrationStatus::Kind;
    std::unordered_set<AgentKind> agents;
    for (const auto& [agent, s] : status)
        if (s.kind() == Kind::installed || s.kind() == Kind::needsReview || s.kind() == Kind::outdated)
            agents.insert(agent);
    return agents;
}

bool TrackingPolicy::applyReorderPolicy(const AppPrefs& prefs, SessionTrackerExtras& tracker) {
    const AppliedOrder order{ReorderOn::turns, recencyMinutes(prefs)};
    if (appliedOrder_ == order) return false;
    appliedOrder_ = order;
    tracker.setReorderOn(order.reorderOn);
    tracker.setRecencyMinutes(order.recencyMinutes);
    AppLog::log(fmt::format("sessions: reorder on turns, recency {} min", order.recencyMinutes));
    return true;
}

}  // namespace vazadar
