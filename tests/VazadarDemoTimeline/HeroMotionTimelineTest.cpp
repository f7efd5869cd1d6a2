#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "VazadarDemoTimeline/HeroMotionTimeline.hpp"

namespace vazadar {
namespace {

using Timeline = HeroMotionTimeline;

const Timeline::Streams streams{"BILLING STREAM", "SEARCH STREAM"};

std::vector<int64_t> orderAt(double t) { return Timeline::frame(t, streams).order; }

TEST(HeroMotionTimelineTest, OrdersFollowTheScriptAtEverySwitchAndAcrossWraps) {
    struct Case {
        double from;
        std::vector<int64_t> order;
    };
    const std::vector<Case> cases = {
        {0, {1, 4, 6, 3, 2, 0, 5, 7}},  {3, {1, 4, 2, 6, 3, 0, 5, 7}},  {6, {1, 4, 2, 6, 0, 3, 5, 7}},
        {18, {0, 1, 4, 2, 6, 3, 5, 7}}, {21, {0, 4, 1, 2, 6, 5, 3, 7}}, {27, {0, 4, 1, 6, 2, 5, 3, 7}},
        {30, {0, 4, 1, 6, 2, 3, 5, 7}}, {33, {0, 4, 1, 6, 2, 7, 3, 5}}, {36, {0, 3, 4, 1, 6, 2, 7, 5}},
        {39, {0, 6, 3, 4, 1, 2, 7, 5}}, {42, {0, 1, 6, 3, 4, 7, 2, 5}}, {45, {1, 6, 3, 4, 0, 7, 2, 5}},
        {51, {1, 4, 6, 3, 0, 7, 2, 5}}, {54, {1, 4, 6, 3, 2, 0, 7, 5}}, {57, {1, 4, 6, 3, 2, 0, 5, 7}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const double until = i + 1 < cases.size() ? cases[i + 1].from : 60.0;
        for (double loop : {-2.0, -1.0, 0.0, 1.0, 7.0}) {
            const double base = loop * 60;
            for (double t : {cases[i].from, (cases[i].from + until) / 2, until - 0.001})
                EXPECT_EQ(orderAt(base + t), cases[i].order) << "t = " << base + t;
        }
    }
}

TEST(HeroMotionTimelineTest, EveryRowFollowsItsPhases) {
    struct Phase {
        int64_t index;
        double from, to;
        const char* status;
        int64_t offset;
    };
    const Phase phases[] = {
        {0, 0, 18, "thinking", -150000},        {0, 18, 45, "waitingPermission", 18000},
        {0, 45, 60, "thinking", -90000},        {1, 0, 21, "waitingPermission", -75000},
        {1, 21, 42, "streaming", 21000},        {1, 42, 60, "waitingPermission", -15000},
        {2, 0, 3, "tool", -130000},             {2, 3, 27, "tool", 3000},
        {2, 27, 54, "done", 27000},             {2, 54, 60, "tool", -70000},
        {3, 0, 6, "streaming", -24000},         {3, 6, 36, "done", 6000},
        {3, 36, 60, "streaming", 36000},        {4, 0, 24, "waitingQuestion", -80000},
        {4, 24, 51, "thinking", 24000},         {4, 51, 60, "waitingQuestion", -20000},
        {5, 0, 12, "done", -140000},            {5, 12, 18, "idle", 12000},
        {5, 18, 30, "starting", 18000},         {5, 30, 60, "done", -80000},
        {6, 0, 39, "compacting", -12000},       {6, 39, 48, "thinking", 39000},
        {6, 48, 60, "compacting", 48000},       {7, 0, 9, "error", -310000},
        {7, 9, 33, "offline", 9000},            {7, 33, 57, "starting", 33000},
        {7, 57, 60, "error", -250000},
    };
    for (const auto& p : phases) {
        for (int64_t k : {-3, -1, 0, 2}) {
            for (double c : {p.from, p.to - 0.001}) {
                const double t = static_cast<double>(k) * 60 + c;
                const auto frame = Timeline::frame(t, streams);
                ASSERT_EQ(frame.sessions.size(), 8u);
                const auto& s = frame.sessions[static_cast<size_t>(p.index)];
                EXPECT_EQ(s.index, p.index);
                EXPECT_EQ(s.status, p.status) << "row " << p.index << " at t = " << t;
                EXPECT_EQ(s.sinceMs, k * 60000 + p.offset) << "row " << p.index << " at t = " << t;
            }
        }
    }
}

TEST(HeroMotionTimelineTest, RowsKeepAgentProviderAndTitle) {
    const char* rows[][3] = {
        {"claude-code", "Claude Code", "design-system"}, {"codex", "Codex", "billing-worker"},
        {"claude-code", "Claude Code", "docs-site"},     {"zcode", "ZCode", "search-indexer"},
        {"claude-code", "Claude Code", "mobile-app"},    {"antigravity", "Antigravity", "menu-layout"},
        {"kimi-code", "Kimi Code", "analytics-pipeline"}, {"claude-code", "Claude Code", "queue-consumer"},
    };
    for (double t : {-61.0, 0.0, 19.5, 44.0, 59.99, 3600.0}) {
        const auto frame = Timeline::frame(t, streams);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(frame.sessions[i].agent, rows[i][0]);
            EXPECT_EQ(frame.sessions[i].provider, rows[i][1]);
            EXPECT_EQ(frame.sessions[i].title, rows[i][2]);
        }
    }
}

// Texts with two spaces after the tool name and U+00B7 between host and project, by their bytes.
TEST(HeroMotionTimelineTest, TextsAreExact) {
    const auto early = Timeline::frame(1, streams);
    EXPECT_EQ(early.sessions[0].detail, std::string("local \xC2\xB7 design-system"));
    EXPECT_EQ(early.sessions[1].detail, std::string("Bash\x20\x20" "docker compose up -d"));
    EXPECT_EQ(early.sessions[2].toolLabel, std::string("Edit\x20\x20src/pages/index.tsx"));
    EXPECT_EQ(early.sessions[4].detail, std::string("Select iOS simulator target?"));
    EXPECT_EQ(early.sessions[6].detail, std::string("auto\x20\x20" "148k -> 12k tokens"));
    EXPECT_EQ(early.sessions[7].detail, std::string("API error: 529 overloaded"));
    EXPECT_EQ(early.sessions[5].message, std::string("Updated the menu layout."));
    const auto later = Timeline::frame(20, streams);
    EXPECT_EQ(later.sessions[0].detail, std::string("Bash\x20\x20npm run build"));
    EXPECT_EQ(later.sessions[2].toolLabel, std::string("Bash\x20\x20npm test"));
    EXPECT_EQ(Timeline::frame(30, streams).sessions[2].message, std::string("All 214 tests passed."));
    EXPECT_EQ(Timeline::frame(30, streams).sessions[3].message, std::string("Shard cache landed; p95 41 ms -> 12 ms."));
}

TEST(HeroMotionTimelineTest, StreamTextsAppearOnlyWhileStreaming) {
    for (double c = 0; c < 60; c += 0.5) {
        const auto frame = Timeline::frame(c, streams);
        const auto& billing = frame.sessions[1];
        const auto& search = frame.sessions[3];
        const bool billingStreams = c >= 21 && c < 42;
        const bool searchStreams = c < 6 || c >= 36;
        EXPECT_EQ(billing.message, billingStreams ? std::optional(streams.billing) : std::nullopt) << c;
        EXPECT_EQ(search.message, searchStreams ? streams.search : "Shard cache landed; p95 41 ms -> 12 ms.") << c;
        for (const auto& s : frame.sessions) {
            if (s.index == 1 || s.index == 3) continue;
            EXPECT_NE(s.message, streams.billing);
            EXPECT_NE(s.message, streams.search);
        }
    }
}

// A frame one loop later is the same frame with every status begun one loop later; phases
// change only at the listed phase starts.
TEST(HeroMotionTimelineTest, WrapsWithoutJumps) {
    std::vector<int64_t> changes;
    auto previous = Timeline::frame(-0.05, streams);
    for (int64_t ms = 0; ms < 60000; ms += 50) {
        const double t = static_cast<double>(ms) / 1000;
        auto frame = Timeline::frame(t, streams);
        auto next = Timeline::frame(t + 60, streams);
        auto before = Timeline::frame(t - 60, streams);
        EXPECT_EQ(next.order, frame.order) << t;
        EXPECT_EQ(before.order, frame.order) << t;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(next.sessions[i].sinceMs, frame.sessions[i].sinceMs + 60000) << t;
            EXPECT_EQ(before.sessions[i].sinceMs, frame.sessions[i].sinceMs - 60000) << t;
            next.sessions[i].sinceMs = frame.sessions[i].sinceMs;
        }
        EXPECT_EQ(next.sessions, frame.sessions) << t;
        bool changed = false;
        for (size_t i = 0; i < 8; ++i) {
            const auto& a = previous.sessions[i];
            const auto& b = frame.sessions[i];
            changed |= a.status != b.status || a.sinceMs != b.sinceMs || a.toolLabel != b.toolLabel ||
                       a.detail != b.detail || a.message != b.message;
        }
        if (changed) changes.push_back(ms);
        previous = std::move(frame);
    }
    // Across the wrap at 0 nothing changes; every other phase start changes something.
    std::vector<int64_t> expected(Timeline::phaseStartsMs.begin() + 1, Timeline::phaseStartsMs.end());
    EXPECT_EQ(changes, expected);
}

TEST(HeroMotionTimelineTest, NegativeTimeBelongsToThePreviousLoop) {
    const auto frame = Timeline::frame(-1, streams);
    EXPECT_EQ(frame.sessions[0].status, "thinking");
    EXPECT_EQ(frame.sessions[0].sinceMs, -60000 - 90000);
    EXPECT_EQ(frame.sessions[7].status, "error");
    EXPECT_EQ(frame.sessions[7].sinceMs, -60000 - 250000);
    EXPECT_EQ(frame.sessions[2].status, "tool");
    EXPECT_EQ(frame.sessions[2].sinceMs, -60000 - 70000);
    // A hair before 0 still folds into the previous loop.
    const auto edge = Timeline::frame(-1e-12, streams);
    EXPECT_EQ(edge.sessions[0].sinceMs, -150000);
    EXPECT_EQ(edge.sessions[7].status, "error");
}

TEST(HeroMotionTimelineTest, FinishedSessionsLeaveTheirTierAfterFifteenSeconds) {
    // docs-site finished at 27 s: second in tier 2 after the waiting and working rows.
    auto positionOf = [](const std::vector<int64_t>& order, int64_t index) {
        return std::find(order.begin(), order.end(), index) - order.begin();
    };
    const auto before = orderAt(41.9);
    const auto at = orderAt(42.0);
    EXPECT_LT(positionOf(before, 2), positionOf(before, 5));
    EXPECT_GT(positionOf(at, 2), positionOf(at, 7));  // behind queue-consumer, which is starting
    EXPECT_EQ(at, (std::vector<int64_t>{0, 1, 6, 3, 4, 7, 2, 5}));
    // search-indexer finished at 6 s and drops at 21 s.
    EXPECT_LT(positionOf(orderAt(20.999), 3), positionOf(orderAt(20.999), 5));
    EXPECT_GT(positionOf(orderAt(21.0), 3), positionOf(orderAt(21.0), 5));
}

TEST(HeroMotionTimelineTest, MillisecondsAndSecondsAgree) {
    EXPECT_EQ(Timeline::frameAtMs(61500, streams), Timeline::frame(61.5, streams));
    for (int64_t ms : {int64_t{-120001}, int64_t{-1}, int64_t{0}, int64_t{17999}, int64_t{18000}, int64_t{44999},
                       int64_t{45000}, int64_t{3600000}})
        EXPECT_EQ(Timeline::frameAtMs(ms, streams), Timeline::frame(static_cast<double>(ms) / 1000, streams)) << ms;
}

TEST(HeroMotionTimelineTest, OrderOfAnyListFollowsTheRule) {
    const auto frame = Timeline::frame(37.5, streams);
    EXPECT_EQ(Timeline::order(frame.sessions, 37.5), frame.order);
    // Shuffled input: positions differ, the indexes they name come out in the same order.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        auto shuffled = frame.sessions;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<int64_t> named;
        for (int64_t p : Timeline::order(shuffled, 37.5)) named.push_back(shuffled[static_cast<size_t>(p)].index);
        EXPECT_EQ(named, frame.order);
    }
    // Equal tier and start: agent text order, then index.
    std::vector<Timeline::Session> tied = {
        {.index = 5, .agent = "zcode", .status = "idle", .sinceMs = 1000},
        {.index = 2, .agent = "codex", .status = "idle", .sinceMs = 1000},
        {.index = 1, .agent = "zcode", .status = "idle", .sinceMs = 1000},
        {.index = 0, .agent = "zcode", .status = "offline", .sinceMs = 5000},
        {.index = 9, .agent = "zcode", .status = "done", .sinceMs = 1000},
    };
    EXPECT_EQ(Timeline::order(tied, 10), (std::vector<int64_t>{4, 1, 2, 0, 3}));
    EXPECT_EQ(Timeline::order(tied, 16), (std::vector<int64_t>{1, 2, 0, 4, 3}));
    EXPECT_TRUE(Timeline::order({}, 0).empty());
}

TEST(HeroMotionTimelineTest, TimesOutsideTheDomainAreBounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Timeline::frame(nan, streams), Timeline::frame(0, streams));
    EXPECT_EQ(Timeline::frame(inf, streams), Timeline::frame(Timeline::maxSeconds, streams));
    EXPECT_EQ(Timeline::frame(-inf, streams), Timeline::frame(-Timeline::maxSeconds, streams));
    EXPECT_EQ(Timeline::frame(1e300, streams), Timeline::frame(Timeline::maxSeconds, streams));
    for (double t : {Timeline::maxSeconds, -Timeline::maxSeconds}) {
        const auto frame = Timeline::frame(t, streams);
        ASSERT_EQ(frame.sessions.size(), 8u);
        ASSERT_EQ(frame.order.size(), 8u);
        const auto cycleStart = static_cast<int64_t>(std::floor(t / 60)) * 60000;
        for (const auto& s : frame.sessions) {
            EXPECT_GE(s.sinceMs - cycleStart, -310000);
            EXPECT_LE(s.sinceMs - cycleStart, 48000);
        }
    }
    for (int64_t ms : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
        EXPECT_EQ(Timeline::frameAtMs(ms, streams).sessions.size(), 8u);
}

}  // namespace
}  // namespace vazadar
