#pragma once
// The slots of one session's subagents: waiting first, then the busiest working ones, then the
// latest finished, then the rest; changed as little and as seldom as possible.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Layout/SubagentActivityHistory.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"

namespace vazadar {

struct SubagentOrder {
    static constexpr double inputFreeze = 1.5;
    static constexpr double reorderSpacing = 5;
    static constexpr double applySpacing = 1.2;
    static constexpr double waitEndProtection = 30;
    static constexpr double overtakingRatio = 1.3;
    static constexpr double overtakingMargin = 3.0;

    enum class Tier : int { waiting = 0, working = 1, done = 2, other = 3 };
    static constexpr Tier allTiers[] = {Tier::waiting, Tier::working, Tier::done, Tier::other};
    static std::optional<Tier> tierFromRawValue(int raw);
    static Tier tier(SessionActivity activity);

    struct Info {
        Tier tier = Tier::other;
        double score = 0;
        Date finishedAt{};
        Date firstSeen{};
    };

    std::vector<std::optional<std::string>> order;
    std::unordered_map<std::string, SubagentActivityHistory> history;
    std::unordered_map<std::string, Tier> placedTier;
    std::unordered_map<std::string, Date> waitEndedAt;
    Date lastReorderAt = Date::distantPast();
    Date lastApplyAt = Date::distantPast();

    // Slot of every subagent id.
    std::unordered_map<std::string, int64_t> update(std::span<const SubagentSnapshot> subagents, Date now,
                                                    Date lastPadInputAt);
    // The same, leaving the slots in `order` (an id's slot is its index there).
    void reorder(std::span<const SubagentSnapshot> subagents, Date now, Date lastPadInputAt);
    std::vector<std::string> desiredOrder(const std::vector<std::string>& current,
                                          const std::unordered_map<std::string, Info>& infos, Date now) const;
    static bool hasWaitingBehindOther(const std::vector<std::string>& ids,
                                      const std::unordered_map<std::string, Info>& infos);
};

}  // namespace vazadar
