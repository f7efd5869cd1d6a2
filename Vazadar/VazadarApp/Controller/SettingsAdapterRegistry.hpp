#pragma once
#include <memory>

#include "VazadarContracts/Services/AdapterRegistering.hpp"
#include "VazadarContracts/Services/Inert/InertAdapterRegistry.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

// Stands in for the adapter registry until it lands: the agents on are the ones the settings
// turn on; statuses, installs and palettes are those of the inert registry.
class SettingsAdapterRegistry final : public AdapterRegistering {
public:
    explicit SettingsAdapterRegistry(AppPrefs prefs) : prefs_(std::move(prefs)) {}

    StatusMap status() const override { return inert_.status(); }
    AgentSet busy() const override { return inert_.busy(); }
    AgentSet enabledAgents() const override;
    void setOnChange(std::function<void()> handler) override { inert_.setOnChange(std::move(handler)); }
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes(const std::unordered_map<AgentKind, double>& hueOverrides,
                                                                    bool anchorAttention,
                                                                    const std::vector<AgentDescriptor>& extra) const override {
        return inert_.agentPalettes(hueOverrides, anchorAttention, extra);
    }
    void refreshStatuses(ServiceCompletion completion) override { inert_.refreshStatuses(std::move(completion)); }
    void upgradeOutdated(const HookEndpoint& endpoint, const std::string& token, ServiceCompletion completion) override {
        inert_.upgradeOutdated(endpoint, token, std::move(completion));
    }
    void updateHookHealth() override {}
    std::vector<AgentKind> applyEnabledAgents(const AgentSet& enabled) override { return inert_.applyEnabledAgents(enabled); }
    std::optional<AgentDescriptor> adapter(const AgentKind& kind) const override { return inert_.adapter(kind); }
    void setAdapterEnabled(const AgentKind&, bool) override {}
    void install(const AgentKind& kind, const HookEndpoint& endpoint, const std::optional<std::string>& token,
                 ServiceCompletion completion) override {
        inert_.install(kind, endpoint, token, std::move(completion));
    }
    void uninstall(const AgentKind& kind, ServiceCompletion completion) override {
        inert_.uninstall(kind, std::move(completion));
    }
    void codexHookTrustNotice() override {}

private:
    AppPrefs prefs_;
    InertAdapterRegistry inert_;
};

}  // namespace vazadar
