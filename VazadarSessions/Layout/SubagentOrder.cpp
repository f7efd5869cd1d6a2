#include "VazadarSessions/Layout/SubagentOrder.hpp"

#include <algorithm>
#include <unordered_set>

#include "VazadarSessions/Layout/TextOrder.hpp"

namespace vazadar {

std::optional<SubagentOrder::Tier> SubagentOrder::tierFromRawValue(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<Tier>(raw);
}

SubagentOrder::Tier SubagentOrder::tier(SessionActivity activity) {
    switch (activity) {
        case SessionActivity::waitingPermission:
        case SessionActivity::waitingQuestion: return Tier::waiting;
        case SessionActivity::thinking:
        case SessionActivity::tool:
        case SessionActivity::streaming: return Tier::working;
        case SessionActivity::done: return Tier::done;
        default: return Tier::other;
    }
}

std::unordered_map<std::string, int64_t> SubagentOrder::update(std::span<const SubagentSnapshot> subagents, Date now,
                                                               Date lastPadInputAt) {
    std::unordered_set<std::string> ids;
    for (const auto& s : subagents) ids.insert(s.id);

    if (lastReorderAt > now || lastApplyAt > now) {
        lastReorderAt = Date::distantPast();
        lastApplyAt = Date::distantPast();
    }
    std::erase_if(history, [&](const auto& e) { return !ids.contains(e.first); });
    std::erase_if(placedTier, [&](const auto& e) { return !ids.contains(e.first); });
    std::erase_if(waitEndedAt, [&](const auto& e) {
        return !ids.contains(e.first) || e.second > now || now.timeIntervalSince(e.second) > waitEndProtection;
    });

    std::unordered_map<std::string, Info> infos;
    for (const auto& s : subagents) {
        SubagentActivityHistory& h = history[s.id];
        h.observe(s, now);
        Info info;
        info.tier = tier(s.activity);
        info.score = h.activityScore(now);
        info.finishedAt = s.doneAt ? *s.doneAt : s.activitySince;
        info.firstSeen = h.firstSeenAt.value_or(now);
        infos[s.id] = info;
        if (info.tier == Tier::waiting) {
            waitEndedAt.erase(s.id);
        } else if (auto placed = placedTier.find(s.id);
                   placed != placedTier.end() && placed->second == Tier::waiting && !waitEndedAt.contains(s.id)) {
            waitEndedAt[s.id] = now;
        }
    }

    std::vector<std::optional<std::string>> current = order;
    std::vector<std::string> currentIDs;
    for (auto& entry : current) {
        if (entry && !ids.contains(*entry)) entry.reset();
        if (entry) currentIDs.push_back(*entry);
    }
    const std::vector<std::string> desired = desiredOrder(currentIDs, infos, now);

    std::vector<std::optional<std::string>> slots;
    const bool equal = current.size() == desired.size() &&
                       std::equal(current.begin(), current.end(), desired.begin(),
                                  [](const auto& c, const std::string& d) { return c && *c == d; });
    if (equal) {
        for (const auto& [id, info] : infos) placedTier[id] = info.tier;
        slots = current;
    } else {
        slots = current;
        std::unordered_set<std::string> inCurrent(currentIDs.begin(), currentIDs.end());
        size_t hole = 0;
        for (const auto& id : desired) {
            if (inCurrent.contains(id)) continue;
            while (hole < slots.size() && slots[hole]) ++hole;
            if (hole < slots.size()) slots[hole] = id;
            else slots.push_back(id);
        }
        std::vector<std::string> desiredKnown;
        for (const auto& id : desired)
            if (inCurrent.contains(id)) desiredKnown.push_back(id);
        const bool sameRelative = desiredKnown == currentIDs;
        std::vector<std::string> slotIDs;
        for (const auto& e : slots)
            if (e) slotIDs.push_back(*e);
        const bool urgent = hasWaitingBehindOther(slotIDs, infos);

        bool apply = false;
        if (now.timeIntervalSince(lastPadInputAt) < inputFreeze) apply = false;
        else if (urgent) apply = true;
        else if (!sameRelative) apply = now.timeIntervalSince(lastReorderAt) >= reorderSpacing;
        else apply = now.timeIntervalSince(lastApplyAt) >= applySpacing;

        if (apply) {
            slots.assign(desired.begin(), desired.end());
            lastApplyAt = now;
            if (!sameRelative) lastReorderAt = now;
            for (const auto& [id, info] : infos) placedTier[id] = info.tier;
        }
    }

    while (!slots.empty() && !slots.back()) slots.pop_back();
    order = std::move(slots);
    std::unordered_map<std::string, int64_t> result;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]) result[*order[i]] = static_cast<int64_t>(i);
    return result;
}

std::vector<std::string> SubagentOrder::desiredOrder(const std::vector<std::string>& current,
                                                     const std::unordered_map<std::string, Info>& infos, Date now) const {
    auto tierOf = [&](const std::string& id) -> std::optional<Tier> {
        auto it = infos.find(id);
        if (it == infos.end()) return std::nullopt;
        return it->second.tier;
    };
    auto placedAs = [&](const std::string& id) -> std::optional<Tier> {
        auto it = placedTier.find(id);
        if (it == placedTier.end()) return std::nullopt;
        return it->second;
    };
    auto protectedFromOvertaking = [&](const std::string& id) {
        auto it = waitEndedAt.find(id);
        return it != waitEndedAt.end() && !(now.timeIntervalSince(it->second) > waitEndProtection);
    };

    std::vector<std::string> result;
    result.reserve(infos.size());
    for (Tier t : allTiers) {
        std::vector<std::string> group;
        std::unordered_set<std::string> anchored;
        if (t == Tier::working) {
            for (const auto& id : current) {
                if (tierOf(id) == Tier::working && placedAs(id) == Tier::waiting) {
                    group.push_back(id);
                    anchored.insert(id);
                }
            }
        }
        for (const auto& id : current) {
            if (tierOf(id) == t && placedAs(id) == t && !anchored.contains(id)) {
                group.push_back(id);
                anchored.insert(id);
            }
        }
        std::vector<std::pair<std::string, Date>> newcomers;
        for (const auto& [id, info] : infos)
            if (info.tier == t && !anchored.contains(id)) newcomers.emplace_back(id, info.firstSeen);
        std::sort(newcomers.begin(), newcomers.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second < b.second;
            return textorder::composedLess(a.first, b.first);
        });
        for (auto& n : newcomers) group.push_back(std::move(n.first));

        if (t == Tier::working && group.size() >= 2) {
            for (size_t i = 1; i < group.size(); ++i) {
                size_t j = i;
                while (j > 0) {
                    if (protectedFromOvertaking(group[j - 1])) break;
                    const double a = infos.at(group[j]).score;
                    const double b = infos.at(group[j - 1]).score;
                    if (a < overtakingRatio * b || a - b < overtakingMargin) break;
                    std::swap(group[j - 1], group[j]);
                    --j;
                }
            }
        }
        if (t == Tier::done) {
            std::stable_sort(group.begin(), group.end(), [&](const std::string& a, const std::string& b) {
                return infos.at(a).finishedAt > infos.at(b).finishedAt;
            });
        }
        result.insert(result.end(), group.begin(), group.end());
    }
    return result;
}

bool SubagentOrder::hasWaitingBehindOther(const std::vector<std::string>& ids,
                                          const std::unordered_map<std::string, Info>& infos) {
    bool seenOther = false;
    for (const auto& id : ids) {
        auto it = infos.find(id);
        const bool waiting = it != infos.end() && it->second.tier == Tier::waiting;
        if (waiting && seenOther) return true;
        if (!waiting) seenOther = true;
    }
    return false;
}

}  // namespace vazadar
