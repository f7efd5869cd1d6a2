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

template <class V>
const V* lookup(const GridSessionOrder::KeyMap<V>& map, const SessionKey& k) {
    auto it = map.find(k);
    return it == map.end() ? nullptr : &it->second;
}

SubagentSnapshot subagentView(const SessionSnapshot& s) {
    SubagentSnapshot v;
    v.id = s.uid();
    v.name = s.title;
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

GridSessionOrder::KeyMap<int64_t> GridSessionOrder::order(std::span<const SessionSnapshot> sessions, Date now,
                                                          Date lastPadInput, ReorderOn policy, const KeyMap<Date>& doneTimes,
                                                          const KeyMap<Date>& messageTimes,
                                                          const KeyMap<Date>& activityTimes, const KeySet& continuityKeys) {
    const Date distantPast = Date::distantPast();

    // 1. Clock check.
    if (lastObservedAt && now < *lastObservedAt) {
        lastReorderAt = now;
        lastStepAt = now;
        lastResponseStepAt = now;
        std::erase_if(responses, [&](const auto& e) { return e.second > now; });
    }
    lastObservedAt = now;

    std::vector<SessionKey> keys;
    keys.reserve(sessions.size());
    KeySet present;
    for (const auto& s : sessions) {
        keys.push_back(key(s));
        present.insert(keys.back());
    }

    // 2. Forget departed sessions.
    auto absent = [&](const auto& e) { return !present.contains(e.first); };
    std::erase_if(userPins, [&](const SessionKey& k) { return !present.contains(k); });
    std::erase_if(placedTier, absent);
    std::erase_if(history, absent);
    std::erase_if(responses, absent);
    std::erase_if(messages, absent);

    // 3. Tier, response, activity and score of every session.
    KeyMap<Tier> tierOf;
    KeyMap<Date> lastActive;
    KeyMap<double> score;
    tierOf.reserve(sessions.size());
    lastActive.reserve(sessions.size());
    score.reserve(sessions.size());
    for (size_t i = 0; i < sessions.size(); ++i) {
        const SessionSnapshot& s = sessions[i];
        const SessionKey& k = keys[i];
        const Date* done = lookup(doneTimes, k);
        tierOf[k] = tier(s.activity, done ? *done : s.activitySince, now);

        std::optional<Date> m;
        if (const Date* given = lookup(messageTimes, k)) {
            m = *given;
        } else if (s.messageText && !s.messageText->empty()) {
            const Message* seen = lookup(messages, k);
            if (!seen || seen->id != s.messageID || seen->text != s.messageText) m = s.lastEventAt;
        }
        if (m) {
            const Date* previous = lookup(responses, k);
            responses[k] = laterOf(earlierOf(now, *m), previous ? *previous : distantPast);
        }
        messages[k] = Message{s.messageID, s.messageText};

        const Date* response = lookup(responses, k);
        const Date* activity = lookup(activityTimes, k);
        lastActive[k] = laterOf(laterOf(s.activitySince, s.lastEventAt),
                                laterOf(response ? *response : distantPast, activity ? *activity : distantPast));

        SubagentActivityHistory& h = history[k];
        h.observe(subagentView(s), now);
        score[k] = h.activityScore(now);
    }

    // 4. Waiting bookkeeping.
    KeySet waitingNow;
    for (const auto& [k, t] : tierOf)
        if (t == Tier::waiting) waitingNow.insert(k);
    for (const auto& k : waitingNow)
        if (!observedWaiting.contains(k)) pendingWaiting.insert(k);
    std::erase_if(pendingWaiting, [&](const SessionKey& k) { return !waitingNow.contains(k); });
    observedWaiting = waitingNow;

    // 5. Previous placement.
    Slots filtered = slotKeys;
    for (auto& entry : filtered)
        if (entry && !present.contains(*entry)) entry.reset();
    std::vector<SessionKey> placed;
    KeySet placedSet;
    for (const auto& entry : filtered) {
        if (!entry) continue;
        placed.push_back(*entry);
        placedSet.insert(*entry);
    }

    // 6. Desired order.
    std::vector<SessionKey> freshAll;
    {
        KeySet seen;
        for (const auto& k : keys)
            if (!placedSet.contains(k) && seen.insert(k).second) freshAll.push_back(k);
        std::stable_sort(freshAll.begin(), freshAll.end(), keyLess);
    }
    const Date responseMark = lastResponseStepAt.value_or(now);
    auto responded = [&](const SessionKey& k) {
        const Date* r = lookup(responses, k);
        return (r ? *r : distantPast) > responseMark;
    };
    auto activeAt = [&](const SessionKey& k) {
        const Date* d = lookup(lastActive, k);
        return d ? *d : distantPast;
    };
    auto scoreOf = [&](const SessionKey& k) {
        const double* d = lookup(score, k);
        return d ? *d : 0.0;
    };
    std::vector<SessionKey> desired;
    desired.reserve(present.size());
    // Each key's tier and placed tier, looked up once.
    struct Placed {
        Tier tier;
        bool stays;
    };
    std::vector<Placed> placedInfo;
    placedInfo.reserve(placed.size());
    for (const auto& k : placed) {
        const Tier t = tierOf.at(k);
        const Tier* placedAs = lookup(placedTier, k);
        placedInfo.push_back({t, placedAs && *placedAs == t});
    }
    std::vector<Tier> freshTier;
    freshTier.reserve(freshAll.size());
    for (const auto& k : freshAll) freshTier.push_back(tierOf.at(k));
    for (Tier t : allTiers) {
        std::vector<SessionKey> list;
        std::vector<SessionKey> movers;
        for (size_t i = 0; i < placed.size(); ++i) {
            if (placedInfo[i].tier != t) continue;
            if (placedInfo[i].stays) list.push_back(placed[i]);
            else movers.push_back(placed[i]);
        }
        list.insert(list.end(), movers.begin(), movers.end());
        for (size_t i = 0; i < freshAll.size(); ++i)
            if (freshTier[i] == t) list.push_back(freshAll[i]);

        if (policy == ReorderOn::turns) {
            std::vector<std::pair<bool, Date>> sortKeys;
            std::vector<size_t> idx(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                idx[i] = i;
                sortKeys.emplace_back(responded(list[i]), activeAt(list[i]));
            }
            std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
                if (sortKeys[a].first != sortKeys[b].first) return sortKeys[a].first;
                return sortKeys[a].second > sortKeys[b].second;
            });
            std::vector<SessionKey> sorted;
            sorted.reserve(list.size());
            for (size_t i : idx) sorted.push_back(list[i]);
            list = std::move(sorted);
        } else if (t == Tier::working && list.size() >= 2) {
            for (size_t i = 1; i < list.size(); ++i) {
                size_t j = i;
                while (j > 0) {
                    const Tier* placedAs = lookup(placedTier, list[j]);
                    if (!placedAs || *placedAs != Tier::working) break;
                    const double a = scoreOf(list[j]);
                    const double b = scoreOf(list[j - 1]);
                    if (!(a >= overtakingRatio * b) || !(a - b >= overtakingMargin)) break;
                    std::swap(list[j], list[j - 1]);
                    --j;
                }
            }
        }
        desired.insert(desired.end(), list.begin(), list.end());
    }
    const Slots desiredSlots(desired.begin(), desired.end());

    // 7. Inputs of the decision.
    Slots appended = filtered;
    for (const auto& k : desired)
        if (!placedSet.contains(k)) appended.push_back(k);
    const bool padIdle = now.timeIntervalSince(lastPadInput) >= padQuietTime;
    const bool moved = !sameAtEveryPlacedIndex(filtered, desiredSlots);
    const bool reorderDue = !lastReorderAt || now.timeIntervalSince(*lastReorderAt) >= reorderInterval;
    const bool firstFill = placed.empty() && !present.empty();
    if (!lastStepAt || firstFill) lastStepAt = now;
    const double elapsed = now.timeIntervalSince(*lastStepAt);
    const bool stepDue = elapsed >= stepLength;
    if (stepDue) lastStepAt = lastStepAt->addingTimeInterval(std::floor(elapsed * 0.125) * stepLength);

    // 8. Decision.
    enum class Action { full, hold, promote };
    Action action = Action::hold;
    if (padIdle) {
        if (unpinRequested) action = Action::full;
        else if (policy == ReorderOn::turns) action = (firstFill || stepDue) ? Action::full : Action::promote;
        else if (!moved) action = Action::full;
        else action = reorderDue ? Action::full : Action::promote;
    }

    Slots target;
    switch (action) {
        case Action::full:
            target = desiredSlots;
            unpinRequested = false;
            lastResponseStepAt = now;
            for (const auto& k : present) placedTier[k] = tierOf.at(k);
            pendingWaiting.clear();
            break;
        case Action::hold: target = appended; break;
        case Action::promote: {
            target = appended;
            if (pendingWaiting.empty()) break;
            std::vector<SessionKey> promotions;
            if (policy == ReorderOn::turns) {
                for (const auto& k : placed)
                    if (tierOf.at(k) == Tier::waiting && !pendingWaiting.contains(k)) promotions.push_back(k);
                for (const auto& k : desired)
                    if (pendingWaiting.contains(k)) promotions.push_back(k);
            } else {
                for (const auto& k : desired)
                    if (tierOf.at(k) == Tier::waiting) promotions.push_back(k);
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
            break;
        }
    }

    // 9. Pins.
    std::vector<std::pair<size_t, SessionKey>> fixed;
    for (size_t i = 0; i < filtered.size(); ++i) {
        if (filtered[i] && (userPins.contains(*filtered[i]) || continuityKeys.contains(*filtered[i])))
            fixed.emplace_back(i, *filtered[i]);
    }
    Slots result;
    if (fixed.empty()) {
        result = std::move(target);
    } else {
        KeySet fixedKeys;
        for (const auto& [i, k] : fixed) fixedKeys.insert(k);
        std::vector<SessionKey> others;
        for (const auto& entry : target)
            if (entry && !fixedKeys.contains(*entry)) others.push_back(*entry);
        const size_t length = std::max(fixed.back().first + 1, target.size());
        result.assign(length, std::nullopt);
        for (const auto& [i, k] : fixed) result[i] = k;
        size_t next = 0;
        for (size_t i = 0; i < length && next < others.size(); ++i)
            if (!result[i]) result[i] = others[next++];
    }

    // 10. Slots changed.
    const bool resultHasKey = std::any_of(result.begin(), result.end(), [](const auto& e) { return e.has_value(); });
    if (!sameAtEveryPlacedIndex(filtered, result) || (placed.empty() && resultHasKey)) lastReorderAt = now;

    // 11. Store and answer.
    while (!result.empty() && !result.back()) result.pop_back();
    slotKeys = std::move(result);
    KeyMap<int64_t> slots;
    slots.reserve(slotKeys.size());
    for (size_t i = 0; i < slotKeys.size(); ++i)
        if (slotKeys[i]) slots[*slotKeys[i]] = static_cast<int64_t>(i);
    return slots;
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

std::vector<SessionSnapshot> SessionRenderOrder::apply(std::span<const SessionSnapshot> sessions, Date now) {
    const auto slots = order.order(sessions, now, Date::distantPast(), ReorderOn::turns);
    std::vector<SessionSnapshot> out(sessions.begin(), sessions.end());
    for (auto& s : out) {
        auto it = slots.find(GridSessionOrder::key(s));
        if (it != slots.end()) s.slot = it->second;
    }
    return out;
}

}  // namespace vazadar
