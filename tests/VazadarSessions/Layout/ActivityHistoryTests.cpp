#include <gtest/gtest.h>

#include "VazadarSessions/Layout/SubagentActivityHistory.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

SubagentSnapshot observed(SessionActivity activity, double lastActivityAt, std::optional<std::string> tool = std::nullopt,
                          std::optional<std::string> text = std::nullopt) {
    auto s = subagent("x", 0, "p", activity);
    s.lastActivityAt = Date{lastActivityAt};
    s.toolLabel = std::move(tool);
    s.messageText = std::move(text);
    return s;
}

}  // namespace

TEST(SubagentActivityHistory, FirstObservation) {
    struct Case {
        double lastActivity;
        size_t events;
        double eventAt;
    };
    for (const Case& c : {Case{990, 1, 990}, Case{969, 0, 0}, Case{1005, 1, 1000}}) {
        SubagentActivityHistory h;
        h.observe(observed(SessionActivity::tool, c.lastActivity), Date{1000});
        EXPECT_EQ(h.firstSeenAt, Date{1000});
        ASSERT_EQ(h.events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(h.events[0], Date{c.eventAt});
        }
        EXPECT_EQ(h.recentEventCount(Date{1000}), static_cast<int64_t>(c.events));
        EXPECT_TRUE(h.buckets.empty());
    }
}

TEST(SubagentActivityHistory, BusyCreditSplitsAtWholeSeconds) {
    SubagentActivityHistory h;
    h.observe(observed(SessionActivity::tool, 900, "Bash"), Date{1000.5});
    h.observe(observed(SessionActivity::tool, 900, "Bash"), Date{1001.5});
    EXPECT_TRUE(h.events.empty());
    ASSERT_EQ(h.buckets.size(), 2u);
    EXPECT_DOUBLE_EQ(h.buckets.at(1000), 0.5);
    EXPECT_DOUBLE_EQ(h.buckets.at(1001), 0.5);
    EXPECT_NEAR(h.busyFraction(Date{1001.5}), 1.0, 1e-9);
    EXPECT_NEAR(h.activityScore(Date{1001.5}), 5.0, 1e-9);
}

TEST(SubagentActivityHistory, EventRules) {
    struct Case {
        std::string name;
        SubagentSnapshot first;
        SubagentSnapshot second;
        std::vector<double> newEvents;
    };
    const std::vector<Case> cases{
        {"thinking to streaming is quiet", observed(SessionActivity::thinking, 900), observed(SessionActivity::streaming, 900), {}},
        {"streaming to thinking is quiet", observed(SessionActivity::streaming, 900), observed(SessionActivity::thinking, 900), {}},
        {"thinking to tool", observed(SessionActivity::thinking, 900), observed(SessionActivity::tool, 900), {1001}},
        {"tool label alone", observed(SessionActivity::tool, 900, "Read"), observed(SessionActivity::tool, 900, "Bash"), {1001}},
        {"label appears", observed(SessionActivity::tool, 900), observed(SessionActivity::tool, 900, "Bash"), {1001}},
        {"growing stream", observed(SessionActivity::streaming, 900, {}, "Hello"),
         observed(SessionActivity::streaming, 1000.5, {}, "Hello world"), {}},
        {"replaced stream", observed(SessionActivity::streaming, 900, {}, "Hello"),
         observed(SessionActivity::streaming, 1000.5, {}, "Other"), {1000.5}},
        {"replaced stream in the future", observed(SessionActivity::streaming, 900, {}, "Hello"),
         observed(SessionActivity::streaming, 1009, {}, "Other"), {1001}},
        {"both shortened", observed(SessionActivity::streaming, 900, {}, "\xE2\x80\xA6" "abc"),
         observed(SessionActivity::streaming, 1000.5, {}, "\xE2\x80\xA6" "xyz"), {}},
        {"empty previous text is no continuation", observed(SessionActivity::streaming, 900, {}, ""),
         observed(SessionActivity::streaming, 1000.5, {}, "x"), {1000.5}},
    };
    for (const auto& c : cases) {
        SubagentActivityHistory h;
        h.observe(c.first, Date{1000});
        h.events.clear();
        h.observe(c.second, Date{1001});
        std::vector<double> got;
        for (Date e : h.events) got.push_back(e.secondsSinceReferenceDate);
        EXPECT_EQ(got, c.newEvents) << c.name;
    }
}

TEST(SubagentActivityHistory, PruningAndCap) {
    SubagentActivityHistory h;
    h.observe(observed(SessionActivity::idle, 1000), Date{1000});
    ASSERT_EQ(h.events.size(), 1u);
    h.observe(observed(SessionActivity::idle, 1000), Date{1030});
    EXPECT_TRUE(h.events.empty());  // exactly 30 s old
    EXPECT_EQ(h.recentEventCount(Date{1030}), 0);

    SubagentActivityHistory many;
    many.observe(observed(SessionActivity::idle, 0), Date{2000});
    for (int i = 0; i < 150; ++i) many.events.push_back(Date{2000.0 - 0.1 * (150 - i)});
    std::reverse(many.events.begin(), many.events.end());
    many.observe(observed(SessionActivity::idle, 0), Date{2000});
    ASSERT_EQ(many.events.size(), 120u);
    EXPECT_TRUE(std::is_sorted(many.events.begin(), many.events.end(), [](Date a, Date b) { return a < b; }));
    EXPECT_EQ(many.events.front(), Date{2000.0 - 0.1 * 120});
}

TEST(SubagentActivityHistory, ClockGoingBackRebases) {
    SubagentActivityHistory h;
    h.observe(observed(SessionActivity::tool, 990, "Bash"), Date{1000});
    h.observe(observed(SessionActivity::tool, 995, "Bash"), Date{1005});
    ASSERT_FALSE(h.buckets.empty());
    h.observe(observed(SessionActivity::tool, 995, "Bash"), Date{994});
    for (Date e : h.events) EXPECT_LE(e.secondsSinceReferenceDate, 994);
    for (const auto& [second, busy] : h.buckets) EXPECT_LE(second, 994);
    EXPECT_EQ(h.last->at, Date{994});
    EXPECT_EQ(h.last->lastActivityAt, Date{995});  // later of the rebased 994 and 995
    EXPECT_EQ(h.firstSeenAt, Date{1000});
}

TEST(SubagentActivityHistory, NeverObservedAndCappedFraction) {
    SubagentActivityHistory h;
    EXPECT_EQ(h.busyFraction(Date{100}), 0);
    EXPECT_EQ(h.recentEventCount(Date{100}), 0);
    h.observe(observed(SessionActivity::tool, 0), Date{100});
    h.buckets[100] = 3;  // overlapping credits
    EXPECT_EQ(h.busyFraction(Date{100.5}), 1.0);
    h.addBusyTime(Date{5e18}, Date{5e18 + 1e6});  // no endless loop beyond whole-second precision
}
