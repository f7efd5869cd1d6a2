#pragma once
// One agent as the Agents page shows it: a built-in agent or an outside adapter. A plain
// value built with the page; the derived texts and groups are pure functions of it.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/Agents/AgentSource.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarIntegration/Core/HookDeliveryLog.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterInfo.hpp"

namespace vazadar {

struct AgentPaneModel {
    AgentDescriptor descriptor;
    // Built-in: switched on; outside adapter: its access is allowed.
    bool enabled = false;
    std::optional<IntegrationStatus> status;
    bool busy = false;
    std::vector<SessionSnapshot> sessions;
    std::optional<double> userHue;
    std::optional<KeypadTheme> keyStyle;
    bool toolFound = false;
    std::vector<AgentSource> sources;
    std::vector<std::string> files;
    bool hooksDelivering = false;
    std::optional<std::set<int32_t>> sessionsPredatingHooks;
    std::optional<HookDeliveryLog::Entry> lastHookError;
    std::optional<ExternalAdapterAccess> externalAccess;
    bool externalRegistered = true;
    std::vector<std::string> notes;
    std::optional<std::string> externalFingerprint;
    std::optional<std::string> iconPNG;  // PNG bytes
    bool hasCustomIcon = false;
    bool providerAppIcons = true;

    const AgentKind& id() const { return descriptor.id; }

    // Sessions neither empty nor offline, in order.
    std::vector<SessionSnapshot> liveSessions() const;
    // Sessions waiting for a permission decision or an answer, in order.
    std::vector<SessionSnapshot> waitingSessions() const;
    // The one-line status beside the agent in the list and in the issue report.
    std::string statusSummary() const;
    // What the agent's orb shows in the list.
    SessionActivity orbActivity() const;
    // Whether the install badge is drawn in the warning colour.
    bool installNeedsAttention() const;
    // The hint line under the install control; may be empty.
    std::string installHint() const;
    // Local sessions without hooks: (predating the hooks, started since).
    std::pair<std::vector<SessionSnapshot>, std::vector<SessionSnapshot>> unhookedLocalSessions() const;

    // Codex, Antigravity and Kimi Code: their hooks only add detail.
    static bool isOptionalHookAgent(const AgentKind& kind);
    // The number of hook events the agent's integration installs.
    static int64_t hookCount(const AgentKind& kind);

    bool operator==(const AgentPaneModel&) const = default;
};

}  // namespace vazadar
