#include "VazadarContracts/Services/Inert/InertAdapterRegistry.hpp"

namespace vazadar {

InertAdapterRegistry::StatusMap InertAdapterRegistry::status() const { return {}; }
InertAdapterRegistry::AgentSet InertAdapterRegistry::busy() const { return {}; }
InertAdapterRegistry::AgentSet InertAdapterRegistry::enabledAgents() const { return {}; }
void InertAdapterRegistry::setOnChange(std::function<void()>) {}
std::unordered_map<AgentKind, AdapterPaletteSpec> InertAdapterRegistry::agentPalettes(
    const std::unordered_map<AgentKind, double>&, bool, const std::vector<AgentDescriptor>&) const {
    return {};
}
void InertAdapterRegistry::refreshStatuses(ServiceCompletion completion) { callCompletion(completion); }
void InertAdapterRegistry::upgradeOutdated(const HookEndpoint&, const std::string&, ServiceCompletion completion) {
    callCompletion(completion);
}
void InertAdapterRegistry::updateHookHealth() {}
std::vector<AgentKind> InertAdapterRegistry::applyEnabledAgents(const AgentSet&) { return {}; }
std::optional<AgentDescriptor> InertAdapterRegistry::adapter(const AgentKind&) const { return {}; }
void InertAdapterRegistry::setAdapterEnabled(const AgentKind&, bool) {}
void InertAdapterRegistry::install(const AgentKind&, const HookEndpoint&, const std::optional<std::string>&,
                                   ServiceCompletion completion) {
    callCompletion(completion);
}
void InertAdapterRegistry::uninstall(const AgentKind&, ServiceCompletion completion) { callCompletion(completion); }
void InertAdapterRegistry::codexHookTrustNotice() {}

}  // namespace vazadar
