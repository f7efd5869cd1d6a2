#include "Vazadar/VazadarApp/Controller/SettingsAdapterRegistry.hpp"

namespace vazadar {

AdapterRegistering::AgentSet SettingsAdapterRegistry::enabledAgents() const {
    const auto agents = prefs_.enabledAgents();
    return AgentSet(agents.begin(), agents.end());
}

}  // namespace vazadar
