#pragma once
// How active one subagent (or session) has been during the last 30 seconds: recent activity
// events and busy seconds. Activity score = 5 x busy fraction + recent event count.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/container/flat_map.hpp>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"

namespace vazadar {

struct SubagentActivityHistory {
    static constexpr double window = 30;
    static constexpr size_t eventsCap = 120;
    static constexpr double busyWeight = 5;

    struct Last {
        Date at{};
        SessionActivity activity = SessionActivity::empty;
        std::optional<std::string> toolLabel;
        std::optional<std::string> messageText;
        Date lastActivityAt{};
        bool operator==(const Last&) const = default;
    };

    std::vector<Date> events;
    // Whole second -> busy seconds within it; at most a window's worth, kept in one block.
    boost::container::flat_map<int64_t, double> buckets;
    std::optional<Date> firstSeenAt;
    std::optional<Last> last;

    void observe(const SubagentSnapshot& s, Date now);
    int64_t recentEventCount(Date now) const;
    double busyFraction(Date now) const;
    // 5 x busy fraction + recent event count, both at now.
    double activityScore(Date now) const;
    void rebase(Date now);
    void addBusyTime(Date from, Date to);

    bool operator==(const SubagentActivityHistory&) const = default;
};

}  // namespace vazadar
