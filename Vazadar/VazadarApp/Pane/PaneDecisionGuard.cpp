#include "Vazadar/VazadarApp/Pane/PaneDecisionGuard.hpp"

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

bool PaneDecisionGuard::descendsFrom(int32_t peer, int32_t agent, const ParentLookup& parentOf) {
    if (agent <= 1) return false;
    int32_t current = peer;
    for (int step = 0; step <= maxAncestorSteps && current > 1; ++step) {
        if (current == agent) return true;
        auto parent = parentOf(current);
        if (!parent || *parent == current) return false;
        current = *parent;
    }
    return false;
}

PaneDecisionGuard::ParentLookup PaneDecisionGuard::processParents() {
    return [](int32_t pid) -> std::optional<int32_t> {
        auto stat = readProcessStat(pid);
        if (!stat) return std::nullopt;
        return stat->parentPID;
    };
}

}  // namespace vazadar
