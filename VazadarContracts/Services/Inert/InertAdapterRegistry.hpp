#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/AdapterRegistering.hpp"

namespace vazadar {

class InertAdapterRegistry final : public AdapterRegistering {
public:
    StatusMap status() const override;
    AgentSet busy() const override;
    AgentSet enabledAgents() const override;
    void setOnChange(std::function<void()> handler) override;
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes(
        const std::unordered_map<AgentKind, double>& hueOverrides, bool anchorAttention,
        const std::vector<AgentDescriptor>& extra) const override;
    void refreshStatuses(ServiceCompletion completion) override;
    void upgradeOutdated(const HookEndpoint& endpoint, const std::string& token, ServiceCompletion completion) override;
    void updateHookHealth() override;
    std::vector<AgentKind> applyEnabledAgents(const AgentSet& enabled) override;
    std::optional<AgentDescriptor> adapter(const AgentKind& kind) const override;
    void setAdapterEnabled(const AgentKind& kind, bool enabled) override;
    void install(const AgentKind& kind, const HookEndpoint& endpoint, const std::optional<std::string>& token,
                 ServiceCompletion completion) override;
    void uninstall(const AgentKind& kind, ServiceCompletion completion) override;
    void codexHookTrustNotice() override;
};

}  // namespace vazadar
