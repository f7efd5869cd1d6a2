#pragma once
// The registry of built-in agent adapters: their integration status, which are on, and the
// installs and removals in flight. Published values change on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Services/ServiceCompletion.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"

namespace vazadar {

class AdapterRegistering {
public:
    using StatusMap = std::unordered_map<AgentKind, IntegrationStatus>;
    using AgentSet = std::unordered_set<AgentKind>;

    virtual ~AdapterRegistering();

    // Published state.
    virtual StatusMap status() const = 0;
    virtual AgentSet busy() const = 0;
    virtual AgentSet enabledAgents() const = 0;
    // Called on the main thread after any published value changed.
    virtual void setOnChange(std::function<void()> handler) = 0;

    // Palette per agent kind, built-ins first.
    virtual std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes(
        const std::unordered_map<AgentKind, double>& hueOverrides, bool anchorAttention,
        const std::vector<AgentDescriptor>& extra) const = 0;

    virtual void refreshStatuses(ServiceCompletion completion) = 0;
    virtual void upgradeOutdated(const HookEndpoint& endpoint, const std::string& token, ServiceCompletion completion) = 0;
    // Reads the hook health of each agent from the registry's own tracker.
    virtual void updateHookHealth() = 0;
    // Returns the agents whose state changed.
    virtual std::vector<AgentKind> applyEnabledAgents(const AgentSet& enabled) = 0;
    // The adapter's descriptor, when the registry has one for the kind.
    virtual std::optional<AgentDescriptor> adapter(const AgentKind& kind) const = 0;
    virtual void setAdapterEnabled(const AgentKind& kind, bool enabled) = 0;
    virtual void install(const AgentKind& kind, const HookEndpoint& endpoint, const std::optional<std::string>& token,
                         ServiceCompletion completion) = 0;
    virtual void uninstall(const AgentKind& kind, ServiceCompletion completion) = 0;
    virtual void codexHookTrustNotice() = 0;
};

}  // namespace vazadar
