#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/DisplayAwayReasons.hpp"

using namespace vazadar;

TEST(DisplayAwayReasons, EachReasonChangesOnceAndOnItsOwn) {
    DisplayAwayReasons reasons;
    EXPECT_TRUE(reasons.change(DisplayAway::locked, true));
    EXPECT_FALSE(reasons.change(DisplayAway::locked, true));
    EXPECT_TRUE(reasons.change(DisplayAway::screensAsleep, true));
    EXPECT_TRUE(reasons.change(DisplayAway::locked, false));
    EXPECT_FALSE(reasons.change(DisplayAway::locked, false));
    EXPECT_EQ(reasons.reasons(), std::set{DisplayAway::screensAsleep});
}

TEST(DisplayAwayReasons, ReconcilingDropsOnlyTheReasonsTheLockStateNoLongerShows) {
    struct Case {
        LockState state;
        std::set<DisplayAway> kept;
    };
    const std::set<DisplayAway> all{DisplayAway::locked, DisplayAway::screensAsleep, DisplayAway::sessionInactive};
    for (const auto& c : {Case{LockState{true, true, true}, all},
                          Case{LockState{false, true, true}, {DisplayAway::screensAsleep, DisplayAway::sessionInactive}},
                          Case{LockState{true, false, false}, {DisplayAway::locked}}, Case{LockState{}, {}}}) {
        DisplayAwayReasons reasons;
        for (auto r : all) reasons.change(r, true);
        const auto dropped = reasons.reconcile(c.state);
        EXPECT_EQ(reasons.reasons(), c.kept);
        EXPECT_EQ(dropped.size(), all.size() - c.kept.size());
    }
}
