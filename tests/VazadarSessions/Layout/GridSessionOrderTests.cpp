#include <gtest/gtest.h>

#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Layout/SessionRenderOrder.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

const Date kNever = Date::distantPast();

SessionSnapshot live(const std::string& id, SessionActivity activity, double since = 0) {
    auto s = session(id, 0, activity);
    s.activitySince = Date{since};
    s.lastEventAt = Date{since};
    return s;
}

std::vector<std::string> slotsOf(const GridSessionOrder& order) {
    std::vector<std::string> out;
    for (const auto& e : order.slotKeys) out.push_back(e ? e->id : "_");
    return out;
}

}  // namespace

TEST(GridSessionOrder, Tiers) {
    using T = GridSessionOrder::Tier;
    const Date now{100};
    EXPECT_EQ(GridSessionOrder::tier(SessionActivity::waitingQuestion, now, now), T::waiting);
    EXPECT_EQ(GridSessionOrder::tier(SessionActivity::compacting, now, now), T::working);
    EXPECT_EQ(GridSessionOrder::tier(SessionActivity::done, Date{85.1}, now), T::done);
    EXPECT_EQ(GridSessionOrder::tier(SessionActivity::done, Date{85}, now), T::idle);
    EXPECT_EQ(GridSessionOrder::tier(SessionActivity::offline, now, now), T::offline);
    EXPECT_EQ(GridSessionOrder::tier(SessionActivity::error, now, now), T::idle);
    EXPECT_FALSE(GridSessionOrder::tierFromRawValue(5));
    EXPECT_EQ(GridSessionOrder::tierFromRawValue(4), T::offline);
}

TEST(GridSessionOrder, FirstFillGroupsByTierAndRecency) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> sessions{live("off", SessionActivity::offline, 90), live("idle", SessionActivity::idle, 95),
                                          live("old", SessionActivity::thinking, 10), live("new", SessionActivity::thinking, 50),
                                          live("wait", SessionActivity::waitingPermission, 1), live("done", SessionActivity::done, 99)};
    // The pad is busy: the first placement still happens.
    auto slots = order.order(sessions, Date{100}, Date{99.9}, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"wait", "new", "old", "done", "idle", "off"}));
    EXPECT_EQ(slots.size(), 6u);
    EXPECT_EQ(order.lastReorderAt, Date{100});

    GridSessionOrder empty;
    EXPECT_TRUE(empty.order({}, Date{1}, kNever, ReorderOn::turns).empty());
    EXPECT_TRUE(empty.slotKeys.empty());
}

TEST(GridSessionOrder, DeparturesLeaveGapsArrivalsAppend) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> three{live("a", SessionActivity::idle, 3), live("b", SessionActivity::idle, 2),
                                       live("c", SessionActivity::idle, 1)};
    order.order(three, Date{100}, kNever, ReorderOn::turns);
    ASSERT_EQ(slotsOf(order), (std::vector<std::string>{"a", "b", "c"}));
    // b leaves and d arrives while the pad is busy.
    std::vector<SessionSnapshot> next{three[0], three[2], live("d", SessionActivity::idle, 0)};
    auto slots = order.order(next, Date{101}, Date{100.9}, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "_", "c", "d"}));
    EXPECT_EQ(slots.at(GridSessionOrder::key(next[2])), 3);
    // Quiet pad, no step due: the gap stays. At the next 8 s boundary the full reorder closes it.
    order.order(next, Date{103}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "_", "c", "d"}));
    order.order(next, Date{108.5}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "c", "d"}));
}

TEST(GridSessionOrder, WaitingPromotionWaitsForAQuietPad) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> s{live("w1", SessionActivity::waitingQuestion, 5), live("a", SessionActivity::idle, 4),
                                   live("b", SessionActivity::idle, 3), live("c", SessionActivity::idle, 2)};
    order.order(s, Date{100}, kNever, ReorderOn::turns);
    ASSERT_EQ(slotsOf(order), (std::vector<std::string>{"w1", "a", "b", "c"}));
    s[3].activity = SessionActivity::waitingPermission;
    order.order(s, Date{101}, Date{100.5}, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"w1", "a", "b", "c"}));
    order.order(s, Date{102.1}, Date{100.5}, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"w1", "c", "a", "b"}));

    // Waiting and back while busy: never promoted.
    GridSessionOrder flicker;
    std::vector<SessionSnapshot> f{live("a", SessionActivity::idle, 4), live("b", SessionActivity::idle, 3)};
    flicker.order(f, Date{100}, kNever, ReorderOn::turns);
    f[1].activity = SessionActivity::waitingPermission;
    flicker.order(f, Date{101}, Date{100.9}, ReorderOn::turns);
    f[1].activity = SessionActivity::idle;
    flicker.order(f, Date{102}, Date{101.9}, ReorderOn::turns);
    flicker.order(f, Date{104}, Date{101.9}, ReorderOn::turns);
    EXPECT_EQ(slotsOf(flicker), (std::vector<std::string>{"a", "b"}));
}

TEST(GridSessionOrder, StepClockPacesTurns) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> s{live("a", SessionActivity::idle, 2), live("b", SessionActivity::idle, 1)};
    order.order(s, Date{100}, kNever, ReorderOn::turns);
    ASSERT_EQ(slotsOf(order), (std::vector<std::string>{"a", "b"}));
    s[1].lastEventAt = Date{103};  // b is now the more recent
    order.order(s, Date{104}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "b"}));
    // The boundary at 108 passes while the pad is busy: used up.
    order.order(s, Date{109}, Date{108.5}, ReorderOn::turns);
    EXPECT_EQ(order.lastStepAt, Date{108});
    order.order(s, Date{111}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "b"}));
    // Elapsed 17 s since the last step: floor(17 x 0.125) x 8 = 16.
    order.order(s, Date{125}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(order.lastStepAt, Date{124});
}

TEST(GridSessionOrder, AllPolicyOvertaking) {
    struct Case {
        double aheadScore;
        double behindScore;
        bool overtakes;
    };
    for (const Case& c : {Case{8, 10, false}, Case{8, 11.5, true}, Case{0.5, 3, false}}) {
        GridSessionOrder order;
        std::vector<SessionSnapshot> s{live("x", SessionActivity::thinking, 5), live("y", SessionActivity::thinking, 4)};
        order.order(s, Date{100}, kNever, ReorderOn::all);
        ASSERT_EQ(slotsOf(order), (std::vector<std::string>{"x", "y"}));
        // Histories of the wanted scores: whole events plus a busy share for the fraction. The
        // next observation adds one event to each (the activity changes from empty), which keeps
        // every case on the same side of the ratio and margin.
        for (auto& [key, history] : order.history) {
            const double score = key.id == "x" ? c.aheadScore : c.behindScore;
            history = SubagentActivityHistory{};
            history.observe(SubagentSnapshot{}, Date{100});
            history.events.assign(static_cast<size_t>(score), Date{109.5});
            const double fraction = score - static_cast<int>(score);
            if (fraction > 0) history.buckets[109] = fraction / 5 * 10;  // span 10 s
        }
        order.order(s, Date{110}, kNever, ReorderOn::all);
        EXPECT_EQ(slotsOf(order)[0], c.overtakes ? "y" : "x") << c.aheadScore << " vs " << c.behindScore;
    }
}

TEST(GridSessionOrder, PinsHoldTheirSlot) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> s{live("a", SessionActivity::idle, 3), live("b", SessionActivity::idle, 2),
                                   live("c", SessionActivity::idle, 1)};
    order.order(s, Date{100}, kNever, ReorderOn::turns);
    const auto c = GridSessionOrder::key(s[2]);
    EXPECT_FALSE(order.setPinned(c, true, 1));  // another session's slot
    EXPECT_FALSE(order.setPinned(c, true, 7));
    EXPECT_TRUE(order.setPinned(c, true, 2));
    // a waits now; at the first step boundary the others regroup, c stays in slot 2.
    s[1].activity = SessionActivity::waitingQuestion;
    order.order(s, Date{108.5}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"b", "a", "c"}));
    // The other two leave: the pinned one keeps slot 2 with empty slots before it.
    order.order(std::vector{s[2]}, Date{117}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"_", "_", "c"}));
    EXPECT_TRUE(order.setPinned(c, false, 2));
    EXPECT_TRUE(order.unpinRequested);
    order.order(std::vector{s[2]}, Date{118}, kNever, ReorderOn::turns);
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"c"}));
    EXPECT_FALSE(order.unpinRequested);
    // Unpinning a session that was not pinned does not ask for a reorder.
    EXPECT_TRUE(order.setPinned(c, false, 0));
    EXPECT_FALSE(order.unpinRequested);
}

TEST(GridSessionOrder, ClockGoingBack) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> s{live("a", SessionActivity::idle, 3)};
    s[0].messageText = "hello";
    s[0].lastEventAt = Date{200};
    order.order(s, Date{300}, kNever, ReorderOn::turns);
    ASSERT_TRUE(order.responses.count(GridSessionOrder::key(s[0])));
    order.order(s, Date{150}, kNever, ReorderOn::turns);
    EXPECT_EQ(order.lastStepAt, Date{150});
    EXPECT_EQ(order.lastReorderAt, Date{150});
    EXPECT_EQ(order.lastResponseStepAt, Date{150});
    EXPECT_FALSE(order.responses.count(GridSessionOrder::key(s[0])));
}

// What the order keeps of a session goes when it leaves, also when another takes its place
// and the count stays.
TEST(GridSessionOrder, DepartedSessionsAreForgotten) {
    GridSessionOrder order;
    std::vector<SessionSnapshot> s{live("a", SessionActivity::thinking, 3), live("b", SessionActivity::thinking, 2)};
    s[1].messageText = "hello";
    s[1].lastEventAt = Date{99};
    order.order(s, Date{100}, kNever, ReorderOn::turns);
    order.order(s, Date{101}, kNever, ReorderOn::turns);
    const auto b = GridSessionOrder::key(s[1]);
    ASSERT_TRUE(order.history.contains(b));
    ASSERT_TRUE(order.responses.contains(b));
    ASSERT_TRUE(order.messages.contains(b));
    ASSERT_TRUE(order.placedTier.contains(b));

    std::vector<SessionSnapshot> replaced{s[0], live("c", SessionActivity::thinking, 1)};
    order.order(replaced, Date{102}, kNever, ReorderOn::turns);
    EXPECT_FALSE(order.history.contains(b));
    EXPECT_FALSE(order.responses.contains(b));
    EXPECT_FALSE(order.messages.contains(b));
    EXPECT_FALSE(order.placedTier.contains(b));
    EXPECT_EQ(order.history.size(), 2u);

    // Back again, b starts a fresh history: its message counts as new.
    order.order(s, Date{103}, kNever, ReorderOn::turns);
    ASSERT_TRUE(order.responses.contains(b));
    EXPECT_EQ(order.responses.at(b), Date{99});
    EXPECT_EQ(*order.history.at(b).firstSeenAt, Date{103});
}

TEST(GridSessionOrder, SessionSlotsAnswerEachSessionTheSlotOfItsKey) {
    auto twin = live("twin", SessionActivity::thinking, 4);  // shown under the identity of "a"
    twin.identityID = "a";
    struct Pass {
        double at;
        std::vector<SessionSnapshot> sessions;
    } passes[] = {
        {100, {live("a", SessionActivity::idle, 3), live("b", SessionActivity::thinking, 2), live("c", SessionActivity::done, 99)}},
        {101, {live("c", SessionActivity::done, 99), live("a", SessionActivity::idle, 3)}},  // b leaves a gap
        {102, {live("d", SessionActivity::waitingPermission, 101), live("a", SessionActivity::idle, 3), twin}},
        {112, {twin, live("d", SessionActivity::thinking, 101), live("a", SessionActivity::idle, 3)}},
        {113, {}},
    };
    GridSessionOrder byKey, bySession;
    for (const auto& pass : passes) {
        const auto keySlots = byKey.order(pass.sessions, Date{pass.at}, kNever, ReorderOn::all);
        const auto sessionSlots = bySession.sessionSlots(pass.sessions, Date{pass.at}, kNever, ReorderOn::all);
        EXPECT_EQ(slotsOf(bySession), slotsOf(byKey)) << pass.at;
        ASSERT_EQ(sessionSlots.size(), pass.sessions.size()) << pass.at;
        for (size_t i = 0; i < pass.sessions.size(); ++i) {
            auto found = keySlots.find(GridSessionOrder::key(pass.sessions[i]));
            ASSERT_NE(found, keySlots.end()) << pass.at << " " << pass.sessions[i].id;
            EXPECT_EQ(sessionSlots[i], found->second) << pass.at << " " << pass.sessions[i].id;
        }
    }
}

TEST(SessionRenderOrder, AppliesSlotsInInputOrder) {
    SessionRenderOrder render;
    std::vector<SessionSnapshot> s{live("idle", SessionActivity::idle, 1), live("wait", SessionActivity::waitingQuestion, 1)};
    auto out = render.apply(s, Date{10});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, "idle");
    EXPECT_EQ(out[0].slot, 1);
    EXPECT_EQ(out[1].slot, 0);
}
