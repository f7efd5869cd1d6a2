#pragma once
// The published orders of sessions (slot, host, id) and of subagents (slot, id).
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"

namespace vazadar {

bool sessionSnapshotPrecedes(const SessionSnapshot& a, const SessionSnapshot& b);
bool subagentSnapshotPrecedes(const SubagentSnapshot& a, const SubagentSnapshot& b);
// Stable sorts with the orders above.
void sortSessionSnapshots(std::vector<SessionSnapshot>& snapshots);
void sortSubagentSnapshots(std::vector<SubagentSnapshot>& subagents);

}  // namespace vazadar
