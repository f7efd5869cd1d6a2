#include "VazadarIntegration/Core/AwayHookSettings.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace vazadar::AwayHookSettings {

bool isHoldEnabled(const AgentKind& kind, const PreferencesStore& defaults) {
    // Only a stored Bool false forbids; any other value counts as allowed.
    bool allowed = true;
    if (auto stored = defaults.object(allowedOnThisMacKey); stored && stored->is_boolean()) allowed = stored->get<bool>();
    if (kind != AgentKind::claudeCode && kind != AgentKind::zcode) return false;
    bool enabled = false;
    if (auto stored = defaults.object(enabledKey); stored && stored->is_boolean()) enabled = stored->get<bool>();
    if (!enabled || !allowed) return false;
    std::vector<std::string> agents = {"claude-code", "zcode", "codex"};
    if (auto stored = defaults.stringArray(enabledAgentsKey)) agents = *stored;
    return std::ranges::find(agents, kind.rawValue) != agents.end();
}

}  // namespace vazadar::AwayHookSettings
