#include "VazadarSessions/Tracker/SnapshotOrdering.hpp"

#include <algorithm>

namespace vazadar {

// std::string compares bytes as unsigned char, which is the order of Unicode scalar values
// for UTF-8.
bool sessionSnapshotPrecedes(const SessionSnapshot& a, const SessionSnapshot& b) {
    if (a.slot != b.slot) return a.slot < b.slot;
    if (a.host != b.host) return a.host < b.host;
    return a.id < b.id;
}

bool subagentSnapshotPrecedes(const SubagentSnapshot& a, const SubagentSnapshot& b) {
    if (a.slot != b.slot) return a.slot < b.slot;
    return a.id < b.id;
}

void sortSessionSnapshots(std::vector<SessionSnapshot>& snapshots) {
    std::stable_sort(snapshots.begin(), snapshots.end(), sessionSnapshotPrecedes);
}

void sortSubagentSnapshots(std::vector<SubagentSnapshot>& subagents) {
    std::stable_sort(subagents.begin(), subagents.end(), subagentSnapshotPrecedes);
}

}  // namespace vazadar
