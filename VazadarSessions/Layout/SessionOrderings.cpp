#include "VazadarSessions/Layout/SessionOrderings.hpp"

#include <algorithm>
#include <numeric>

#include "VazadarSessions/Layout/TextOrder.hpp"

namespace vazadar {

bool slotOrder(const SessionSnapshot& a, const SessionSnapshot& b) {
    if (a.slot != b.slot) return a.slot < b.slot;
    if (int c = textorder::composedCompare(a.host, b.host); c != 0) return c < 0;
    return textorder::composedLess(a.id, b.id);
}

bool subagentSlotOrder(const SubagentSnapshot& a, const SubagentSnapshot& b) {
    if (a.slot != b.slot) return a.slot < b.slot;
    return textorder::composedLess(a.id, b.id);
}

namespace {
int64_t placementSlot(const SessionSnapshot& s, const TopicPlacement& placement) {
    auto it = placement.slots.find(s.uid());
    return it == placement.slots.end() ? 0 : it->second;
}
}  // namespace

bool placementSlotOrder(const SessionSnapshot& a, const SessionSnapshot& b, const TopicPlacement& placement) {
    return placementSlot(a, placement) < placementSlot(b, placement);
}

bool uidSlotOrder(const std::pair<std::string, int64_t>& a, const std::pair<std::string, int64_t>& b) {
    return a.second < b.second;
}

bool hasSession(std::string_view uid, std::span<const SessionSnapshot> sessions) {
    for (const auto& s : sessions)
        if (s.uid() == uid) return true;
    return false;
}

void sortBySlotOrder(std::vector<SessionSnapshot>& sessions) { std::stable_sort(sessions.begin(), sessions.end(), slotOrder); }

void sortBySubagentSlotOrder(std::vector<SubagentSnapshot>& subagents) {
    std::stable_sort(subagents.begin(), subagents.end(), subagentSlotOrder);
}

void sortByPlacementSlotOrder(std::vector<SessionSnapshot>& sessions, const TopicPlacement& placement) {
    // Each uid is looked up once.
    std::vector<std::pair<int64_t, size_t>> keyed;
    keyed.reserve(sessions.size());
    for (size_t i = 0; i < sessions.size(); ++i) keyed.emplace_back(placementSlot(sessions[i], placement), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SessionSnapshot> sorted;
    sorted.reserve(sessions.size());
    for (const auto& [slot, i] : keyed) sorted.push_back(std::move(sessions[i]));
    sessions = std::move(sorted);
}

std::vector<std::string> uidsInSlotOrder(const TopicPlacement& placement) {
    std::vector<std::pair<std::string, int64_t>> pairs(placement.slots.begin(), placement.slots.end());
    std::stable_sort(pairs.begin(), pairs.end(), uidSlotOrder);
    std::vector<std::string> uids;
    uids.reserve(pairs.size());
    for (auto& p : pairs) uids.push_back(std::move(p.first));
    return uids;
}

std::vector<size_t> slotOrderIndexes(std::span<const SessionSnapshot> sessions) {
    std::vector<size_t> order(sessions.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return slotOrder(sessions[a], sessions[b]); });
    return order;
}

}  // namespace vazadar
