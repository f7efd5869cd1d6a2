#include "VazadarSessions/Layout/GridSessionOrder.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarSessions/Layout/TextOrder.hpp"

namespace vazadar {

namespace {

using Tier = GridSessionOrder::Tier;
using Slots = std::vector<std::optional<SessionKey>>;

Date laterOf(Date a, Date b) { return b > a ? b : a; }
Date earlierOf(Date a, Date b) { return b < a ? b : a; }

bool keyLess(const SessionKey& a, const SessionKey& b) {
    if (int c = textorder::composedCompare(a.agent.rawValue, b.agent.rawValue); c != 0) return c < 0;
    if (int c = textorder::composedCompare(a.host, b.host); c != 0) return c < 0;
    return textorder::composedLess(a.id, b.id);
}

// T1: every key of `placed` stands at the same index of `other`.
bool sameAtEveryPlacedIndex(const Slots& placed, const Slots& other) {
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i]) continue;
        if (i >= other.size() || other[i] != placed[i]) return false;
    }
    return true;
}

// The same for slots given as session indexes, `npos` for an empty one.
constexpr size_t npos = SIZE_MAX;
bool sameAtEveryPlacedIndex(const std::vector<size_t>& placed, const std::vector<size_t>& other) {
    for (size_t i = 0; i < placed.size(); ++i) {
        if (placed[i] == npos) continue;
        if (i >= other.size() || other[i] != placed[i]) return false;
    }
    return true;
}

template <class V>
const V* lookup(const GridSessionOrder::KeyMap<V>& map, const SessionKey& k) {
    auto it = map.find(k);
    return it == map.end() ? nullptr : &it->second;
}

// What the activity history reads of a session: no id or name.
SubagentSnapshot subagentView(const SessionSnapshot& s) {
    SubagentSnapshot v;
    v.activity = s.activity == SessionActivity::compacting ? SessionActivity::thinking : s.activity;
    v.activitySince = s.activitySince;
    v.startedAt = s.activitySince;
    v.toolLabel = s.toolLabel;
    v.messageText = s.messageText;
    v.lastActivityAt = s.lastEventAt;
    v.slot = 0;
    v.isBackground = false;
    return v;
}

}  // namespace

std::optional<Tier> GridSessionOrder::tierFromRawValue(int raw) {
    if (raw < 0 || raw > 4) return std::nullopt;
    return static_cast<Tier>(raw);
}

Tier GridSessionOrder::tier(SessionActivity activity, Date since, Date now) {
    switch (activity) {
        case SessionActivity::waitingPermission:
        case SessionActivity::waitingQuestion: return Tier::waiting;
        case SessionActivity::thinking:
        case SessionActivity::tool:
        case SessionActivity::streaming:
        case SessionActivity::compacting: return Tier::working;
        case SessionActivity::done: return now.timeIntervalSince(since) < doneWindow ? Tier::done : Tier::idle;
        case SessionActivity::offline: return Tier::offline;
        default: return Tier::idle;
    }
}

SessionKey GridSessionOrder::key(const SessionSnapshot& s) {
    return SessionKey{s.agent, s.host, s.identityID ? *s.identityID : s.id};
}

struct GridSessionOrder::Pass {
    // Sessions go by the index of the last session of their key, so equal keys share one;
    // the vectors below are by session index.
    std::vector<SessionKey> keys;          // of the sessions, in their order
    KeyMap<size_t> present;                // key -> the index it goes by
    std::vector<size_t> canonical;         // the index each session's key goes by
    std::vector<char> firstOfKey;          // whether the session is the first of its key
    std::vector<Tier> tiers;
    std::vector<Date> lastActive;
    std::vector<double> scores;
    std::vector<char> placedFlags;         // whether the key has a slot
    Slots filtered;                        // the previous slots without departed sessions
    std::vector<size_t> filteredIndexes;   // the same as indexes, `npos` for an empty slot
    std::vector<size_t> placed;            // the indexes of `filtered`, in slot order
    std::vector<size_t> desired;           // indexes in the order the sessions should take
};

GridSessionOrder::KeyMap<int64_t> GridSessionOrder::order(std::span<const SessionSnapshot> sessions, Date now,
                                                          Date lastPadInput, ReorderOn policy, const KeyMap<Date>& doneTimes,
                                                          const KeyMap<Date>& messageTimes,
                                                          const KeyMap<Date>& activityTimes, const KeySet& continuityKeys) {
    Pass pass = place(sessions, now, lastPadInput, policy, doneTimes, messageTimes, activityTimes, continuityKeys);
    KeyMap<int64_t> slots;
    slots.reserve(slotKeys.size());
    for (size_t i = 0; i < slotKeys.size(); ++i)
        if (slotKeys[i]) slots[*slotKeys[i]] = static_cast<int64_t>(i);
    previousKeys = std::move(pass.keys);
    return slots;
}

std::vector<int64_t> GridSessionOrder::sessionSlots(std::span<const SessionSnapshot> sessions, Date now, Date lastPadInput,
                                                    ReorderOn policy, const KeyMap<Date>& doneTimes,
                                                    const KeyMap<Date>& messageTimes, const KeyMap<Date>& activityTimes,
                                                    const KeySet& continuityKeys) {
    Pass pass = place(sessions, now, lastPadInput, policy, doneTimes, messageTimes, activityTimes, continuityKeys);
    // Slots by the index each key goes by, then by session.
    std::vector<int64_t> byKey(sessions.size(), 0);
    for (size_t i = 0; i < slotKeys.size(); ++i)
        if (slotKeys[i])
            if (auto it = pass.present.find(*slotKeys[i]); it != pass.present.end()) byKey[it->second] = static_cast<int64_t>(i);
    std::vector<int64_t> slots;
    slots.reserve(sessions.size());
    for (size_t i : pass.canonical) slots.push_back(byKey[i]);
    previousKeys = std::move(pass.keys);
    return slots;
}

GridSessionOrder::Pass GridSessionOrder::place(std::span<const SessionSnapshot> sessions, Date now, Date lastPadInput,
                                               ReorderOn policy, const KeyMap<Date>& doneTimes,
                                               const KeyMap<Date>& messageTimes, const KeyMap<Date>& activityTimes,
                                               const KeySet& continuityKeys) {
    noteClock(now);
    Pass pass;
    pass.keys.reserve(sessions.size());
    pass.present.reserve(sessions.size());
    pass.firstOfKey.reserve(sessions.size());
    std::vector<const size_t*> entries;  // into `present`, whose elements stay put
    entries.reserve(sessions.size());
    for (size_t i = 0; i < sessions.size(); ++i) {
        pass.keys.push_back(key(sessions[i]));
        auto [it, inserted] = pass.present.try_emplace(pass.keys.back(), i);
        if (!inserted) it->second = i;
        pass.firstOfKey.push_back(inserted);
        entries.push_back(&it->second);
    }
    pass.canonical.reserve(sessions.size());
    for (const size_t* e : entries) pass.canonical.push_back(*e);
    forgetAbsent(pass);
    observe(pass, sessions, now, doneTimes, messageTimes, activityTimes);
    noteWaiting(pass);
    readPlacement(pass);
    pass.desired = desiredOrder(pass, policy, now);
    const Action action = decide(pass, now, lastPadInput, policy);
    Slots result = withPins(pass.filtered, target(action, pass, policy, now), continuityKeys);
    store(pass, std::move(result), now);
    return pass;
}

// A clock that went back restarts every timer at `now`.
void GridSessionOrder::noteClock(Date now) {
    if (lastObservedAt && now < *lastObservedAt) {
        lastReorderAt = now;
        lastStepAt = now;
        lastResponseStepAt = now;
        std::erase_if(responses, [&](const auto& e) { return e.second > now; });
    }
    lastObservedAt = now;
}

// The tables below only gain keys of the sessions of a call: with the same keys as the last
// call, none of theirs can be absent.
void GridSessionOrder::forgetAbsent(const Pass& pass) {
    const KeyMap<size_t>& present = pass.present;
    std::erase_if(userPins, [&](const SessionKey& k) { return !present.contains(k); });
    if (pass.keys == previousKeys) return;
    auto absent = [&](const auto& e) { return !present.contains(e.first); };
    std::erase_if(placedTier, absent);
    std::erase_if(history, absent);
    std::erase_if(responses, absent);
    std::erase_if(messages, absent);
}

// Tier, response, last activity and activity score of every session.
void GridSessionOrder::observe(Pass& pass, std::span<const SessionSnapshot> sessions, Date now,
                               const KeyMap<Date>& doneTimes, const KeyMap<Date>& messageTimes,
                               const KeyMap<Date>& activityTimes) {
    const Date distantPast = Date::distantPast();
    pass.tiers.reserve(sessions.size());
    pass.lastActive.reserve(sessions.size());
    pass.scores.reserve(sessions.size());
    for (size_t i = 0; i < sessions.size(); ++i) {
        const SessionSnapshot& s = sessions[i];
        const SessionKey& k = pass.keys[i];
        const Date* done = lookup(doneTimes, k);
        pass.tiers.push_back(tier(s.activity, done ? *done : s.activitySince, now));

        noteResponse(s, k, now, messageTimes);
        const Date* response = lookup(responses, k);
        const Date* activity = lookup(activityTimes, k);
        pass.lastActive.push_back(laterOf(laterOf(s.activitySince, s.lastEventAt),
                                          laterOf(response ? *response : distantPast, activity ? *activity : distantPast)));

        SubagentActivityHistory& h = history[k];
        h.observe(subagentView(s), now);
        pass.scores.push_back(h.activityScore(now));
    }
}

// A response is the caller's message time, else a message text not seen before.
void GridSessionOrder::noteResponse(const SessionSnapshot& s, const SessionKey& k, Date now,
                                    const KeyMap<Date>& messageTimes) {
    auto seen = messages.find(k);
    const bool seenBefore = seen != messages.end() && seen->second.id == s.messageID && seen->second.text == s.messageText;
    std::optional<Date> m;
    if (const Date* given = lookup(messageTimes, k)) {
        m = *given;
    } else if (s.messageText && !s.messageText->empty() && !seenBefore) {
        m = s.lastEventAt;
    }
    if (m) {
        auto [previous, inserted] = responses.try_emplace(k, Date::distantPast());
        previous->second = laterOf(earlierOf(now, *m), previous->second);
    }
    if (seen == messages.end()) messages.emplace(k, Message{s.messageID, s.messageText});
    else if (!seenBefore) seen->second = Message{s.messageID, s.messageText};
}

// Sessions that started waiting since the last call wait for promotion.
void GridSessionOrder::noteWaiting(const Pass& pass) {
    KeySet waitingNow;
    for (const auto& [k, i] : pass.present)
        if (pass.tiers[i] == Tier::waiting) waitingNow.insert(k);
    for (const auto& k : waitingNow)
        if (!observedWaiting.contains(k)) pendingWaiting.insert(k);
    std::erase_if(pendingWaiting, [&](const SessionKey& k) { return !waitingNow.contains(k); });
    observedWaiting = waitingNow;
}

void GridSessionOrder::readPlacement(Pass& pass) const {
    pass.filtered.reserve(slotKeys.size());
    pass.filteredIndexes.reserve(slotKeys.size());
    pass.placed.reserve(slotKeys.size());
    pass.placedFlags.assign(pass.keys.size(), 0);
    for (const auto& entry : slotKeys) {
        auto it = entry ? pass.present.find(*entry) : pass.present.end();
        if (it == pass.present.end()) {
            pass.filtered.emplace_back();
            pass.filteredIndexes.push_back(npos);
            continue;
        }
        pass.filtered.push_back(entry);
        pass.filteredIndexes.push_back(it->second);
        pass.placed.push_back(it->second);
        pass.placedFlags[it->second] = 1;
    }
}

// Tier by tier: placed sessions still in their placed tier, then placed ones that changed
// tier, then new ones by key; then sorted by turns, or with overtaking among working ones.
std::vector<size_t> GridSessionOrder::desiredOrder(const Pass& pass, ReorderOn policy, Date now) const {
    std::vector<size_t> freshAll;
    {
        // Each key once, at its first session.
        for (size_t i = 0; i < pass.keys.size(); ++i)
            if (pass.firstOfKey[i] && !pass.placedFlags[pass.canonical[i]]) freshAll.push_back(pass.canonical[i]);
        std::stable_sort(freshAll.begin(), freshAll.end(),
                         [&](size_t a, size_t b) { return keyLess(pass.keys[a], pass.keys[b]); });
    }
    // Each key's tier and placed tier, looked up once.
    struct Placed {
        Tier tier;
        bool stays;
    };
    std::vector<Placed> placedInfo;
    placedInfo.reserve(pass.placed.size());
    for (size_t i : pass.placed) {
        const Tier t = pass.tiers[i];
        const Tier* placedAs = lookup(placedTier, pass.keys[i]);
        placedInfo.push_back({t, placedAs && *placedAs == t});
    }
    std::vector<Tier> freshTier;
    freshTier.reserve(freshAll.size());
    for (size_t i : freshAll) freshTier.push_back(pass.tiers[i]);

    std::vector<size_t> desired;
    desired.reserve(pass.present.size());
    for (Tier t : allTiers) {
        std::vector<size_t> list;
        std::vector<size_t> movers;
        for (size_t i = 0; i < pass.placed.size(); ++i) {
            if (placedInfo[i].tier != t) continue;
            if (placedInfo[i].stays) list.push_back(pass.placed[i]);
            else movers.push_back(pass.placed[i]);
        }
        list.insert(list.end(), movers.begin(), movers.end());
        for (size_t i = 0; i < freshAll.size(); ++i)
            if (freshTier[i] == t) list.push_back(freshAll[i]);

        if (policy == ReorderOn::turns) sortByTurns(list, pass, now);
        else if (t == Tier::working && list.size() >= 2) letOvertake(list, pass);
        desired.insert(desired.end(), list.begin(), list.end());
    }
    return desired;
}

// Sessions that responded since the last response step first, then the most recently active.
void GridSessionOrder::sortByTurns(std::vector<size_t>& list, const Pass& pass, Date now) const {
    const Date distantPast = Date::distantPast();
    const Date responseMark = lastResponseStepAt.value_or(now);
    std::vector<std::pair<bool, Date>> sortKeys;
    std::vector<size_t> idx(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        idx[i] = i;
        const Date* r = lookup(responses, pass.keys[list[i]]);
        sortKeys.emplace_back((r ? *r : distantPast) > responseMark, pass.lastActive[list[i]]);
    }
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        if (sortKeys[a].first != sortKeys[b].first) return sortKeys[a].first;
        return sortKeys[a].second > sortKeys[b].second;
    });
    std::vector<size_t> sorted;
    sorted.reserve(list.size());
    for (size_t i : idx) sorted.push_back(list[i]);
    list = std::move(sorted);
}

// A working session placed as working moves up past one whose score it beats by both the
// overtaking ratio and margin.
void GridSessionOrder::letOvertake(std::vector<size_t>& list, const Pass& pass) const {
    for (size_t i = 1; i < list.size(); ++i) {
        size_t j = i;
        while (j > 0) {
            const Tier* placedAs = lookup(placedTier, pass.keys[list[j]]);
            if (!placedAs || *placedAs != Tier::working) break;
            const double a = pass.scores[list[j]];
            const double b = pass.scores[list[j - 1]];
            if (!(a >= overtakingRatio * b) || !(a - b >= overtakingMargin)) break;
            std::swap(list[j], list[j - 1]);
            --j;
        }
    }
}

// Whether to regroup fully, hold the slots or only promote new waiting sessions; advances
// the step timer.
GridSessionOrder::Action GridSessionOrder::decide(const Pass& pass, Date now, Date lastPadInput, ReorderOn policy) {
    const bool padIdle = now.timeIntervalSince(lastPadInput) >= padQuietTime;
    const bool moved = !sameAtEveryPlacedIndex(pass.filteredIndexes, pass.desired);
    const bool reorderDue = !lastReorderAt || now.timeIntervalSince(*lastReorderAt) >= reorderInterval;
    const bool firstFill = pass.placed.empty() && !pass.present.empty();
    if (!lastStepAt || firstFill) lastStepAt = now;
    const double elapsed = now.timeIntervalSince(*lastStepAt);
    const bool stepDue = elapsed >= stepLength;
    if (stepDue) lastStepAt = lastStepAt->addingTimeInterval(std::floor(elapsed * 0.125) * stepLength);

    if (!padIdle) return Action::hold;
    if (unpinRequested) return Action::full;
    if (policy == ReorderOn::turns) return (firstFill || stepDue) ? Action::full : Action::promote;
    if (!moved) return Action::full;
    return reorderDue ? Action::full : Action::promote;
}

// The slots an action gives, before pins: the desired order, or the placed slots with new
// sessions appended.
GridSessionOrder::Slots GridSessionOrder::target(Action action, const Pass& pass, ReorderOn policy, Date now) {
    if (action == Action::full) {
        unpinRequested = false;
        lastResponseStepAt = now;
        for (const auto& [k, i] : pass.present) placedTier[k] = pass.tiers[i];
        pendingWaiting.clear();
        Slots desired;
        desired.reserve(pass.desired.size());
        for (size_t i : pass.desired) desired.emplace_back(pass.keys[i]);
        return desired;
    }
    Slots appended = pass.filtered;
    for (size_t i : pass.desired)
        if (!pass.placedFlags[i]) appended.emplace_back(pass.keys[i]);
    if (action == Action::promote) promoteWaiting(appended, pass, policy);
    return appended;
}

// Moves waiting sessions to the front: by turns, those already waiting in place and then
// the new ones; otherwise every waiting one in desired order.
void GridSessionOrder::promoteWaiting(Slots& target, const Pass& pass, ReorderOn policy) {
    if (pendingWaiting.empty()) return;
    std::vector<SessionKey> promotions;
    if (policy == ReorderOn::turns) {
        for (size_t i : pass.placed)
            if (pass.tiers[i] == Tier::waiting && !pendingWaiting.contains(pass.keys[i])) promotions.push_back(pass.keys[i]);
        for (size_t i : pass.desired)
            if (pendingWaiting.contains(pass.keys[i])) promotions.push_back(pass.keys[i]);
    } else {
        for (size_t i : pass.desired)
            if (pass.tiers[i] == Tier::waiting) promotions.push_back(pass.keys[i]);
    }
    size_t p = 0;
    for (const auto& k : promotions) {
        auto it = std::find(target.begin(), target.end(), std::optional<SessionKey>(k));
        if (it != target.end()) target.erase(it);
        target.insert(target.begin() + static_cast<std::ptrdiff_t>(std::min(p, target.size())), k);
        ++p;
        placedTier[k] = Tier::waiting;
    }
    pendingWaiting.clear();
}

// Pinned and continuing sessions keep their slots; the others fill the free slots in order.
GridSessionOrder::Slots GridSessionOrder::withPins(const Slots& filtered, Slots target, const KeySet& continuityKeys) const {
    std::vector<std::pair<size_t, SessionKey>> fixed;
    for (size_t i = 0; i < filtered.size(); ++i) {
        if (filtered[i] && (userPins.contains(*filtered[i]) || continuityKeys.contains(*filtered[i])))
            fixed.emplace_back(i, *filtered[i]);
    }
    if (fixed.empty()) return target;
    KeySet fixedKeys;
    for (const auto& [i, k] : fixed) fixedKeys.insert(k);
    std::vector<SessionKey> others;
    for (const auto& entry : target)
        if (entry && !fixedKeys.contains(*entry)) others.push_back(*entry);
    const size_t length = std::max(fixed.back().first + 1, target.size());
    Slots result(length, std::nullopt);
    for (const auto& [i, k] : fixed) result[i] = k;
    size_t next = 0;
    for (size_t i = 0; i < length && next < others.size(); ++i)
        if (!result[i]) result[i] = others[next++];
    return result;
}

// Notes a reorder when placed sessions moved (or the first ones arrived) and stores the slots.
void GridSessionOrder::store(const Pass& pass, Slots result, Date now) {
    const bool resultHasKey = std::any_of(result.begin(), result.end(), [](const auto& e) { return e.has_value(); });
    if (!sameAtEveryPlacedIndex(pass.filtered, result) || (pass.placed.empty() && resultHasKey)) lastReorderAt = now;

    while (!result.empty() && !result.back()) result.pop_back();
    slotKeys = std::move(result);
}

bool GridSessionOrder::setPinned(const SessionKey& k, bool pinned, int64_t slot) {
    if (slot < 0 || slot >= static_cast<int64_t>(slotKeys.size())) return false;
    const auto& entry = slotKeys[static_cast<size_t>(slot)];
    if (!entry || *entry != k) return false;
    if (pinned) {
        userPins.insert(k);
    } else if (userPins.erase(k) > 0) {
        unpinRequested = true;
    }
    return true;
}

}  // namespace vazadar
