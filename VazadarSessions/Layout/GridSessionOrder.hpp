#pragma once
// Which slot every live session occupies: grouped in tiers (waiting, working, done, idle,
// offline), held steady while the pad is in use, regrouped at quiet moments and paced.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Layout/SubagentActivityHistory.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct GridSessionOrder {
    static constexpr double doneWindow = 15;
    static constexpr double padQuietTime = 1.5;
    static constexpr double stepLength = 8;
    static constexpr double reorderInterval = 8;
    static constexpr double overtakingRatio = 1.3;
    static constexpr double overtakingMargin = 3.0;

    enum class Tier : int { waiting = 0, working = 1, done = 2, idle = 3, offline = 4 };
    static constexpr Tier allTiers[] = {Tier::waiting, Tier::working, Tier::done, Tier::idle, Tier::offline};
    static std::optional<Tier> tierFromRawValue(int raw);
    static Tier tier(SessionActivity activity, Date since, Date now);

    struct Message {
        std::optional<std::string> id;
        std::optional<std::string> text;
        bool operator==(const Message&) const = default;
    };

    // A cheap hash for the tables: the id's hash mixed with the lengths of agent and host (ids
    // rarely repeat across hosts); equality still compares all three. Never stored or compared.
    struct KeyHash {
        size_t operator()(const SessionKey& k) const noexcept {
            const size_t v = std::hash<std::string_view>{}(k.id);
            return v ^ ((k.agent.rawValue.size() * 31 + k.host.size()) * 0x9E3779B97F4A7C15ULL);
        }
    };
    template <class V>
    using KeyMap = std::unordered_map<SessionKey, V, KeyHash>;
    using KeySet = std::unordered_set<SessionKey, KeyHash>;

    // Entry i is the session in slot i; absent entries are empty slots; never ends empty.
    std::vector<std::optional<SessionKey>> slotKeys;
    KeySet userPins;
    bool unpinRequested = false;
    KeyMap<Tier> placedTier;
    KeyMap<SubagentActivityHistory> history;
    std::optional<Date> lastReorderAt;
    KeySet observedWaiting;
    KeySet pendingWaiting;
    std::optional<Date> lastObservedAt;
    std::optional<Date> lastStepAt;
    std::optional<Date> lastResponseStepAt;
    KeyMap<Date> responses;
    KeyMap<Message> messages;

    // The key of a session: agent, host, identityID or else id.
    static SessionKey key(const SessionSnapshot& s);

    // Places the sessions and answers the slot of each.
    KeyMap<int64_t> order(std::span<const SessionSnapshot> sessions, Date now, Date lastPadInput, ReorderOn policy,
                          const KeyMap<Date>& doneTimes = {}, const KeyMap<Date>& messageTimes = {},
                          const KeyMap<Date>& activityTimes = {}, const KeySet& continuityKeys = {});
    // The same, answering the slots by session index (0 for a session without one).
    std::vector<int64_t> sessionSlots(std::span<const SessionSnapshot> sessions, Date now, Date lastPadInput,
                                      ReorderOn policy, const KeyMap<Date>& doneTimes = {},
                                      const KeyMap<Date>& messageTimes = {}, const KeyMap<Date>& activityTimes = {},
                                      const KeySet& continuityKeys = {});
    // Pins or unpins the session the caller sees in `slot`; false when the slot holds another.
    bool setPinned(const SessionKey& key, bool pinned, int64_t slot);

private:
    using Slots = std::vector<std::optional<SessionKey>>;
    std::vector<SessionKey> previousKeys;  // of the sessions of the last call, in order

    enum class Action { full, hold, promote };
    struct Pass;  // what one call to `order` learns about the sessions

    // Places the sessions in `slotKeys`; the pass goes on to answer their slots.
    Pass place(std::span<const SessionSnapshot> sessions, Date now, Date lastPadInput, ReorderOn policy,
               const KeyMap<Date>& doneTimes, const KeyMap<Date>& messageTimes, const KeyMap<Date>& activityTimes,
               const KeySet& continuityKeys);
    void noteClock(Date now);
    void forgetAbsent(const Pass& pass);
    void observe(Pass& pass, std::span<const SessionSnapshot> sessions, Date now, const KeyMap<Date>& doneTimes,
                 const KeyMap<Date>& messageTimes, const KeyMap<Date>& activityTimes);
    void noteResponse(const SessionSnapshot& s, const SessionKey& k, Date now, const KeyMap<Date>& messageTimes);
    void noteWaiting(const Pass& pass);
    void readPlacement(Pass& pass) const;
    std::vector<size_t> desiredOrder(const Pass& pass, ReorderOn policy, Date now) const;
    void sortByTurns(std::vector<size_t>& list, const Pass& pass, Date now) const;
    void letOvertake(std::vector<size_t>& list, const Pass& pass) const;
    Action decide(const Pass& pass, Date now, Date lastPadInput, ReorderOn policy);
    Slots target(Action action, const Pass& pass, ReorderOn policy, Date now);
    void promoteWaiting(Slots& target, const Pass& pass, ReorderOn policy);
    Slots withPins(const Slots& filtered, Slots target, const KeySet& continuityKeys) const;
    void store(const Pass& pass, Slots result, Date now);
};

}  // namespace vazadar
