#include "VazadarSessions/Tracker/SnapshotOrdering.hpp"

#include <algorithm>
#include <numeric>

namespace vazadar {

namespace {

// Stable sort that moves each element once: the order is found on indices.
template <class T, class Precedes>
void stableSortByIndex(std::vector<T>& items, Precedes precedes) {
    if (std::is_sorted(items.begin(), items.end(), precedes)) return;
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return precedes(items[a], items[b]); });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (size_t i : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

}  // namespace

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

void sortSessionSnapshots(std::vector<SessionSnapshot>& snapshots) { stableSortByIndex(snapshots, sessionSnapshotPrecedes); }

void sortSubagentSnapshots(std::vector<SubagentSnapshot>& subagents) { stableSortByIndex(subagents, subagentSnapshotPrecedes); }

}  // namespace vazadar
