#include "VazadarSessions/Layout/SubagentOrder.hpp"

#include <algorithm>
#include <string_view>

#include <boost/container/small_vector.hpp>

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

namespace {

using Tier = SubagentOrder::Tier;

// One subagent of an update: its id (owned by the caller's list or map) and its ordering facts.
struct Entry {
    const std::string* id = nullptr;
    SubagentOrder::Info info;
    bool anchored = false;
    // Its placed tier before the update, and its wait protection once the update noted waits.
    std::optional<Tier> placed;
    bool protectedFromOvertaking = false;
};

// Lists of an update, held inline while a parent has few subagents.
using EntryList = boost::container::small_vector<Entry, 8>;
using EntryRefs = boost::container::small_vector<Entry*, 8>;

// The entries of one update, found by id: by a scan while few, by a hash beyond.
class Entries {
public:
    static constexpr size_t scanLimit = 32;

    Entry* find(std::string_view id) {
        if (!index_.empty()) {
            auto found = index_.find(id);
            return found != index_.end() ? &list_[found->second] : nullptr;
        }
        for (auto& e : list_)
            if (*e.id == id) return &e;
        return nullptr;
    }
    // The entry of the id, added when new; a repeated id keeps its first place.
    Entry& entry(const std::string& id) { return list_[indexOf(id)]; }
    size_t indexOf(const std::string& id) {
        if (Entry* e = find(id)) return static_cast<size_t>(e - list_.data());
        list_.emplace_back().id = &id;
        if (!index_.empty()) index_.emplace(id, list_.size() - 1);
        else if (list_.size() > scanLimit)
            for (size_t i = 0; i < list_.size(); ++i) index_.emplace(*list_[i].id, i);
        return list_.size() - 1;
    }
    void reserve(size_t n) { list_.reserve(n); }
    EntryList& list() { return list_; }

private:
    EntryList list_;
    std::unordered_map<std::string_view, size_t> index_;
};

std::optional<Tier> placedTierOf(const std::string& id, const std::unordered_map<std::string, Tier>& placedTier) {
    auto placed = placedTier.find(id);
    return placed != placedTier.end() ? std::optional<Tier>(placed->second) : std::nullopt;
}

// Notes each entry's wait protection.
void readWaitProtection(EntryList& entries, const std::unordered_map<std::string, Date>& waitEndedAt, Date now) {
    for (auto& e : entries) {
        auto ended = waitEndedAt.empty() ? waitEndedAt.end() : waitEndedAt.find(*e.id);
        e.protectedFromOvertaking =
            ended != waitEndedAt.end() && !(now.timeIntervalSince(ended->second) > SubagentOrder::waitEndProtection);
    }
}

// Needs the entries' placement read.
EntryRefs desiredEntries(const EntryRefs& current, EntryList& infos) {
    // An entry belongs to one tier, so one anchored flag serves every tier's pass.
    for (auto& e : infos) e.anchored = false;
    EntryRefs result;
    result.reserve(infos.size());
    EntryRefs group;
    EntryRefs newcomers;
    for (Tier t : SubagentOrder::allTiers) {
        group.clear();
        if (t == Tier::working) {
            for (Entry* e : current) {
                if (e->info.tier == Tier::working && e->placed == Tier::waiting) {
                    group.push_back(e);
                    e->anchored = true;
                }
            }
        }
        for (Entry* e : current) {
            if (e->info.tier == t && !e->anchored && e->placed == t) {
                group.push_back(e);
                e->anchored = true;
            }
        }
        newcomers.clear();
        for (auto& e : infos)
            if (e.info.tier == t && !e.anchored) newcomers.push_back(&e);
        if (newcomers.size() > 1)
            std::stable_sort(newcomers.begin(), newcomers.end(), [](const Entry* a, const Entry* b) {
                if (a->info.firstSeen != b->info.firstSeen) return a->info.firstSeen < b->info.firstSeen;
                return textorder::composedLess(*a->id, *b->id);
            });
        group.insert(group.end(), newcomers.begin(), newcomers.end());

        if (t == Tier::working && group.size() >= 2) {
            for (size_t i = 1; i < group.size(); ++i) {
                size_t j = i;
                while (j > 0) {
                    if (group[j - 1]->protectedFromOvertaking) break;
                    const double a = group[j]->info.score;
                    const double b = group[j - 1]->info.score;
                    if (a < SubagentOrder::overtakingRatio * b || a - b < SubagentOrder::overtakingMargin) break;
                    std::swap(group[j - 1], group[j]);
                    --j;
                }
            }
        }
        if (t == Tier::done && group.size() > 1) {
            std::stable_sort(group.begin(), group.end(),
                             [](const Entry* a, const Entry* b) { return a->info.finishedAt > b->info.finishedAt; });
        }
        result.insert(result.end(), group.begin(), group.end());
    }
    return result;
}

bool waitingBehindOther(const EntryRefs& ids) {
    bool seenOther = false;
    for (const Entry* e : ids) {
        const bool waiting = e->info.tier == Tier::waiting;
        if (waiting && seenOther) return true;
        if (!waiting) seenOther = true;
    }
    return false;
}

}  // namespace

std::unordered_map<std::string, int64_t> SubagentOrder::update(std::span<const SubagentSnapshot> subagents, Date now,
                                                               Date lastPadInputAt) {
    reorder(subagents, now, lastPadInputAt);
    std::unordered_map<std::string, int64_t> result;
    result.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]) result[*order[i]] = static_cast<int64_t>(i);
    return result;
}

void SubagentOrder::reorder(std::span<const SubagentSnapshot> subagents, Date now, Date lastPadInputAt) {
    Entries entries;
    entries.reserve(subagents.size());
    boost::container::small_vector<size_t, 8> entryOf;  // the entry of each subagent, by index
    entryOf.reserve(subagents.size());
    for (const auto& s : subagents) entryOf.push_back(entries.indexOf(s.id));
    auto live = [&](const std::string& id) { return entries.find(id) != nullptr; };

    if (lastReorderAt > now || lastApplyAt > now) {
        lastReorderAt = Date::distantPast();
        lastApplyAt = Date::distantPast();
    }
    std::erase_if(waitEndedAt, [&](const auto& e) {
        return !live(e.first) || e.second > now || now.timeIntervalSince(e.second) > waitEndProtection;
    });

    for (size_t i = 0; i < subagents.size(); ++i) {
        const SubagentSnapshot& s = subagents[i];
        SubagentActivityHistory& h = history[s.id];
        h.observe(s, now);
        Info info;
        info.tier = tier(s.activity);
        info.score = h.activityScore(now);
        info.finishedAt = s.doneAt ? *s.doneAt : s.activitySince;
        info.firstSeen = h.firstSeenAt.value_or(now);
        Entry& entry = entries.list()[entryOf[i]];
        entry.info = info;  // a repeated id takes its last facts
        entry.placed = placedTierOf(s.id, placedTier);
        if (info.tier == Tier::waiting) {
            waitEndedAt.erase(s.id);
        } else if (entry.placed == Tier::waiting && !waitEndedAt.contains(s.id)) {
            waitEndedAt[s.id] = now;
        }
    }

    // Every live id has a history now, so a larger map holds ids that are gone. Gone ids are
    // never looked up, so they may go after the loop.
    const size_t liveCount = entries.list().size();
    if (history.size() > liveCount) std::erase_if(history, [&](const auto& e) { return !live(e.first); });
    bool placedAll = false;

    // Ids gone from the list leave holes; every present id maps to its one entry.
    EntryRefs current;
    for (auto& slot : order) {
        Entry* e = slot ? entries.find(*slot) : nullptr;
        if (!e) slot.reset();
        else current.push_back(e);
    }
    readWaitProtection(entries.list(), waitEndedAt, now);
    const EntryRefs desired = desiredEntries(current, entries.list());
    auto placeAll = [&] {
        for (const auto& e : entries.list())
            if (e.placed != e.info.tier) placedTier[*e.id] = e.info.tier;
        placedAll = true;
    };

    // Each id has one entry: without holes, the order is the desired one when the entries are.
    const bool equal = current.size() == order.size() && current == desired;
    if (equal) {
        placeAll();
    } else {
        for (Entry* e : current) e->anchored = true;  // in the current order
        std::vector<std::optional<std::string>> slots = order;
        size_t hole = 0;
        for (const Entry* e : desired) {
            if (e->anchored) continue;
            while (hole < slots.size() && slots[hole]) ++hole;
            if (hole < slots.size()) slots[hole] = *e->id;
            else slots.push_back(*e->id);
        }
        EntryRefs desiredKnown;
        for (Entry* e : desired)
            if (e->anchored) desiredKnown.push_back(e);
        const bool sameRelative = desiredKnown == current;
        EntryRefs slotEntries;
        for (const auto& slot : slots)
            if (slot) slotEntries.push_back(entries.find(*slot));
        const bool urgent = waitingBehindOther(slotEntries);

        bool apply = false;
        if (now.timeIntervalSince(lastPadInputAt) < inputFreeze) apply = false;
        else if (urgent) apply = true;
        else if (!sameRelative) apply = now.timeIntervalSince(lastReorderAt) >= reorderSpacing;
        else apply = now.timeIntervalSince(lastApplyAt) >= applySpacing;

        if (apply) {
            slots.clear();
            for (const Entry* e : desired) slots.emplace_back(*e->id);
            lastApplyAt = now;
            if (!sameRelative) lastReorderAt = now;
            placeAll();
        }
        order = std::move(slots);
    }

    // Once every live id is placed, a larger map holds ids that are gone.
    if (!placedAll || placedTier.size() > liveCount) std::erase_if(placedTier, [&](const auto& e) { return !live(e.first); });

    while (!order.empty() && !order.back()) order.pop_back();
}

std::vector<std::string> SubagentOrder::desiredOrder(const std::vector<std::string>& current,
                                                     const std::unordered_map<std::string, Info>& infos, Date now) const {
    Entries entries;
    entries.reserve(infos.size());
    for (const auto& [id, info] : infos) entries.entry(id).info = info;
    EntryRefs currentEntries;
    for (const auto& id : current)
        if (Entry* e = entries.find(id)) currentEntries.push_back(e);
    std::vector<std::string> result;
    for (auto& e : entries.list()) e.placed = placedTierOf(*e.id, placedTier);
    readWaitProtection(entries.list(), waitEndedAt, now);
    for (const Entry* e : desiredEntries(currentEntries, entries.list())) result.push_back(*e->id);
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
