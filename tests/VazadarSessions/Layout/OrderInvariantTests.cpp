#include <gtest/gtest.h>

#include <random>
#include <set>

#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Layout/SubagentOrder.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

// Random sequences of arrivals, departures, activity changes, pad input, pins and clock jumps:
// every session passed in gets exactly one slot, slots are distinct and match the stored order.
TEST(OrderInvariants, GridSessionOrderUnderRandomChanges) {
    const SessionActivity activities[] = {SessionActivity::idle, SessionActivity::thinking, SessionActivity::waitingPermission,
                                          SessionActivity::done, SessionActivity::offline, SessionActivity::tool};
    for (ReorderOn policy : {ReorderOn::turns, ReorderOn::all}) {
        std::mt19937 rng(7);
        GridSessionOrder order;
        std::vector<SessionSnapshot> live;
        double now = 1000;
        for (int step = 0; step < 400; ++step) {
            const int action = static_cast<int>(rng() % 10);
            if (action < 3 && live.size() < 30) {
                const SessionActivity activity = activities[rng() % 6];
                const char* host = rng() % 2 ? "local" : "far";
                live.push_back(session("s" + std::to_string(step), 0, activity, host));
                live.back().activitySince = Date{now};
            } else if (action < 5 && !live.empty()) {
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(rng() % live.size()));
            } else if (!live.empty()) {
                auto& s = live[rng() % live.size()];
                s.activity = activities[rng() % 6];
                s.lastEventAt = Date{now};
            }
            if (!live.empty() && rng() % 7 == 0) {
                const auto& s = live[rng() % live.size()];
                const auto key = GridSessionOrder::key(s);
                for (size_t slot = 0; slot < order.slotKeys.size(); ++slot)
                    if (order.slotKeys[slot] == key) (void)order.setPinned(key, rng() % 2 == 0, static_cast<int64_t>(slot));
            }
            now += (rng() % 13 == 0) ? -20.0 : 0.1 + static_cast<double>(rng() % 40) / 10;
            const Date pad = rng() % 3 == 0 ? Date{now - 0.5} : Date::distantPast();
            const auto slots = order.order(live, Date{now}, pad, policy);
            std::set<std::string> ids;
            for (const auto& s : live) ids.insert(s.id);
            ASSERT_EQ(slots.size(), ids.size());
            std::set<int64_t> used;
            for (const auto& [key, slot] : slots) {
                ASSERT_GE(slot, 0);
                ASSERT_TRUE(used.insert(slot).second);
                ASSERT_LT(static_cast<size_t>(slot), order.slotKeys.size());
                ASSERT_EQ(order.slotKeys[static_cast<size_t>(slot)], key);
            }
            ASSERT_TRUE(order.slotKeys.empty() || order.slotKeys.back().has_value());
        }
    }
}

TEST(OrderInvariants, SubagentOrderUnderRandomChanges) {
    const SessionActivity activities[] = {SessionActivity::idle, SessionActivity::thinking, SessionActivity::waitingQuestion,
                                          SessionActivity::done, SessionActivity::streaming};
    std::mt19937 rng(11);
    SubagentOrder order;
    std::vector<SubagentSnapshot> live;
    double now = 1000;
    for (int step = 0; step < 400; ++step) {
        const int action = static_cast<int>(rng() % 10);
        if (action < 3 && live.size() < 20) {
            live.push_back(subagent("a" + std::to_string(step), 0, "p", activities[rng() % 5]));
        } else if (action < 5 && !live.empty()) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(rng() % live.size()));
        } else if (!live.empty()) {
            auto& s = live[rng() % live.size()];
            s.activity = activities[rng() % 5];
            s.lastActivityAt = Date{now};
        }
        now += (rng() % 17 == 0) ? -15.0 : 0.1 + static_cast<double>(rng() % 30) / 10;
        const Date pad = rng() % 3 == 0 ? Date{now - 0.5} : Date::distantPast();
        const auto slots = order.update(live, Date{now}, pad);
        ASSERT_EQ(slots.size(), live.size());
        std::set<int64_t> used;
        for (const auto& [id, slot] : slots) {
            ASSERT_TRUE(used.insert(slot).second);
            ASSERT_EQ(order.order[static_cast<size_t>(slot)], id);
        }
        ASSERT_TRUE(order.order.empty() || order.order.back().has_value());
    }
}
