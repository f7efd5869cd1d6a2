#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"

namespace vazadar {

void hashInto(Hasher& h, const SessionTrackingConfiguration& c) {
    h.combineAll(c.hookPort, c.hookToken, c.remoteHosts, c.showBackgroundSessions, c.claudeCLI);
    // The set of agents, independent of insertion order.
    uint64_t sum = 0;
    for (const auto& kind : c.enabledAgents) {
        Hasher entry(h.seed());
        entry.combine(kind);
        sum += entry.finalize();
    }
    h.combineWord(c.enabledAgents.size());
    h.combineWord(sum);
    h.combineAll(c.hookSocketPath, c.controlToken);
}

}  // namespace vazadar
