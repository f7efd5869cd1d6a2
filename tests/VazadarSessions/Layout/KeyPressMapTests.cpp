#include <gtest/gtest.h>

#include "VazadarSessions/Layout/KeyPressMap.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Layout/SubagentPressMap.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

std::string resolved(const KeyPressMap& map, int64_t key, int64_t page, const std::vector<SessionSnapshot>& live, double at,
                     const std::optional<TopicPlacement>& placement = std::nullopt) {
    auto s = map.session(key, page, live, Date{at}, placement);
    return s ? s->id : "-";
}

}  // namespace

TEST(KeyPressMap, HandoverWindowIsInclusive) {
    KeyPressMap map;
    auto a = session("A", 3), b = session("B", 3);
    map.update(std::vector{a}, Date{100});
    std::vector<SessionSnapshot> now{b, a};
    now[1].slot = 4;
    map.update(now, Date{200});
    struct Step {
        double at;
        std::string expect;
    };
    for (const Step& step : {Step{200.2, "A"}, Step{200.45, "A"}, Step{200.46, "B"}, Step{199.0, "A"}})
        EXPECT_EQ(resolved(map, 3, 0, now, step.at), step.expect) << step.at;
}

TEST(KeyPressMap, EmptyBeforeChangeIgnoresPresses) {
    KeyPressMap map;
    map.update({}, Date{10});
    std::vector<SessionSnapshot> live{session("C", 2)};
    map.update(live, Date{20});
    EXPECT_EQ(resolved(map, 2, 0, live, 20.1), "-");
    EXPECT_EQ(resolved(map, 2, 0, live, 20.5), "C");
}

TEST(KeyPressMap, ChainedHandoverKeepsFirstPreviousOccupant) {
    KeyPressMap map;
    auto a = session("A", 3), b = session("B", 3), c = session("C", 3);
    map.update(std::vector{a}, Date{0});
    map.update(std::vector{b}, Date{10});
    map.update(std::vector{c}, Date{10.3});
    std::vector<SessionSnapshot> live{a, c};
    live[0].slot = 5;
    EXPECT_EQ(resolved(map, 3, 0, live, 10.6), "A");
    EXPECT_EQ(resolved(map, 3, 0, live, 10.76), "C");
    // A previous occupant that has ended resolves to nothing within the window.
    EXPECT_EQ(resolved(map, 3, 0, std::vector{c}, 10.6), "-");
}

TEST(KeyPressMap, KeysPagesAndPlacements) {
    KeyPressMap map;
    std::vector<SessionSnapshot> live{session("zero", 0), session("eight", 8)};
    map.update(live, Date{0});
    for (int64_t key : {8, 9, -1})
        for (int64_t page : {0, 1}) EXPECT_EQ(resolved(map, key, page, live, 5), "-");
    EXPECT_EQ(resolved(map, 0, 1, live, 5), "eight");
    EXPECT_EQ(resolved(map, 0, INT64_MAX, live, 5), "-");

    TopicPlacement placement;
    placement.slots = {{live[0].uid(), 9}};  // "eight" is missing from it
    KeyPressMap topical;
    topical.update(live, Date{0}, placement);
    EXPECT_EQ(topical.current.size(), 1u);
    EXPECT_EQ(topical.current.begin()->first, 9);
    EXPECT_EQ(resolved(topical, 1, 1, live, 5, placement), "zero");
    EXPECT_EQ(resolved(topical, 0, 1, live, 5, placement), "-");
}

TEST(KeyPressMap, PressesResolveAgainstTheLiveList) {
    KeyPressMap map;
    auto a = session("A", 1);
    map.update(std::vector{a}, Date{0});
    auto changed = a;
    changed.title = "renamed";
    auto s = map.session(1, 0, std::vector{changed}, Date{1.0});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, "renamed");
}

TEST(SubagentPressMap, ParentsComeAndGo) {
    SubagentPressMap map;
    auto parent = session("P", 0);
    parent.subagents = {subagent("s1", 0, parent.uid()), subagent("s2", 1, parent.uid())};
    map.update(std::vector{parent}, Date{0});
    auto hit = map.subagentID(1, 0, parent, Date{5});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, "s2");

    // s2 leaves and s3 takes its key: within the window the press finds nobody (s2 is gone).
    auto next = parent;
    next.subagents = {subagent("s1", 0, parent.uid()), subagent("s3", 1, parent.uid())};
    map.update(std::vector{next}, Date{10});
    EXPECT_FALSE(map.subagentID(1, 0, next, Date{10.2}));
    EXPECT_EQ(map.subagentID(1, 0, next, Date{11})->id, "s3");

    map.update({}, Date{20});
    EXPECT_TRUE(map.parents.empty());
    EXPECT_FALSE(map.subagentID(0, 0, next, Date{21}));
}
