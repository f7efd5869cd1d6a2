#include "VazadarSessions/Records/SubagentInfo.hpp"

namespace vazadar {

bool SubagentInfo::survivesStop(Date now) const {
    if (doneAt) return true;
    if (isWorkflow || agentType == workflowAgentType) return true;
    if (!openTools.empty()) return true;
    return now.timeIntervalSince(lastSeen) < stopGrace;
}

bool SubagentInfo::isRetained(Date now, const SessionTimings& timings) const {
    if (doneAt) return now.timeIntervalSince(*doneAt) < doneLinger;
    if (hasRunningEvidence) return true;
    return now.timeIntervalSince(lastSeen) < timings.subagentForgetAfter;
}

}  // namespace vazadar
