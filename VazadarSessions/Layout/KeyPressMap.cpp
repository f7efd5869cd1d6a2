#include "VazadarSessions/Layout/KeyPressMap.hpp"

#include <set>
#include <vector>

#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Layout/SessionOrderings.hpp"

namespace vazadar {

namespace {

bool withinWindow(Date handoverAt, Date at) { return at.timeIntervalSince(handoverAt) <= KeyPressMap::handoverWindow; }

std::optional<int64_t> slotFor(int64_t key, int64_t page) {
    if (key < 0 || key > 7) return std::nullopt;
    int64_t base = 0;
    int64_t slot = 0;
    if (__builtin_mul_overflow(page, int64_t{8}, &base) || __builtin_add_overflow(base, key, &slot)) return std::nullopt;
    return slot;
}

const SessionSnapshot* firstWithUID(std::span<const SessionSnapshot> sessions, const std::string& uid) {
    for (const auto& s : sessions)
        if (s.uid() == uid) return &s;
    return nullptr;
}

}  // namespace

const KeyPressMap::Handover* KeyPressMap::liveHandover(int64_t slot, Date at) const {
    auto it = handovers.find(slot);
    if (it == handovers.end() || !withinWindow(it->second.at, at)) return nullptr;
    return &it->second;
}

void KeyPressMap::update(std::span<const SessionSnapshot> sessions, Date at, const std::optional<TopicPlacement>& slots) {
    std::map<int64_t, SessionSnapshot> next;
    for (size_t i : slotOrderIndexes(sessions)) {
        const SessionSnapshot& s = sessions[i];
        int64_t slot = s.slot;
        if (slots) {
            auto it = slots->slots.find(s.uid());
            if (it == slots->slots.end()) continue;
            slot = it->second;
        }
        if (slot < 0) continue;
        next.try_emplace(slot, s);
    }

    std::erase_if(handovers, [&](const auto& entry) { return !withinWindow(entry.second.at, at); });

    std::set<int64_t> touched;
    for (const auto& [slot, s] : current) touched.insert(slot);
    for (const auto& [slot, s] : next) touched.insert(slot);
    for (int64_t slot : touched) {
        auto oldIt = current.find(slot);
        auto newIt = next.find(slot);
        std::optional<std::string> oldUID, newUID;
        if (oldIt != current.end()) oldUID = oldIt->second.uid();
        if (newIt != next.end()) newUID = newIt->second.uid();
        if (oldUID == newUID) continue;
        Handover handover;
        handover.at = at;
        if (auto survived = handovers.find(slot); survived != handovers.end()) {
            handover.previous = survived->second.previous;
        } else if (oldIt != current.end()) {
            handover.previous = oldIt->second;
        }
        handovers[slot] = std::move(handover);
    }
    current = std::move(next);
}

std::optional<SessionSnapshot> KeyPressMap::session(int64_t key, int64_t page, std::span<const SessionSnapshot> sessions,
                                                    Date at, const std::optional<TopicPlacement>& slots) const {
    auto slot = slotFor(key, page);
    if (!slot) return std::nullopt;
    if (const Handover* handover = liveHandover(*slot, at)) {
        if (!handover->previous) return std::nullopt;
        if (const SessionSnapshot* s = firstWithUID(sessions, handover->previous->uid())) return *s;
        return std::nullopt;
    }
    if (slots) {
        auto uid = slots->uid(key, page);
        if (!uid) return std::nullopt;
        if (const SessionSnapshot* s = firstWithUID(sessions, *uid)) return *s;
        return std::nullopt;
    }
    for (const auto& s : sessions)
        if (s.slot == *slot) return s;
    return std::nullopt;
}

}  // namespace vazadar
