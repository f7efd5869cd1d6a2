#include "VazadarSessions/Tracker/SnapshotOrdering.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

namespace vazadar {

namespace {

// Stable sort of large values: the order is found on indices, then each element moves into
// place along the permutation's cycles.
template <class T, class Precedes>
void stableSortInPlace(std::vector<T>& items, Precedes precedes) {
    if (std::is_sorted(items.begin(), items.end(), precedes)) return;
    const size_t n = items.size();
    std::array<size_t, 16> few;
    std::vector<size_t> many;
    std::span<size_t> order = n <= few.size() ? std::span<size_t>(few.data(), n) : (many.resize(n), std::span<size_t>(many));
    std::iota(order.begin(), order.end(), size_t{0});
    auto before = [&](size_t a, size_t b) { return precedes(items[a], items[b]); };
    if (n <= few.size()) {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && before(order[j], order[j - 1]); --j) std::swap(order[j], order[j - 1]);
    } else {
        std::stable_sort(order.begin(), order.end(), before);
    }
    // order[i] is the index of the element that belongs at i.
    for (size_t start = 0; start < n; ++start) {
        if (order[start] == start) continue;
        T held = std::move(items[start]);
        size_t at = start;
        while (order[at] != start) {
            size_t from = order[at];
            items[at] = std::move(items[from]);
            order[at] = at;
            at = from;
        }
        items[at] = std::move(held);
        order[at] = at;
    }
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

void sortSessionSnapshots(std::vector<SessionSnapshot>& snapshots) { stableSortInPlace(snapshots, sessionSnapshotPrecedes); }

void sortSubagentSnapshots(std::vector<SubagentSnapshot>& subagents) { stableSortInPlace(subagents, subagentSnapshotPrecedes); }

}  // namespace vazadar
