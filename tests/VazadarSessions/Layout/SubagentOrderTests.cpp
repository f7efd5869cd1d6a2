#include <gtest/gtest.h>

#include <algorithm>

#include "VazadarSessions/Layout/SubagentOrder.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

constexpr double kLongAgo = -1e9;

SubagentSnapshot sub(const std::string& id, SessionActivity activity = SessionActivity::thinking) {
    auto s = subagent(id, 0, "p", activity);
    s.lastActivityAt = Date{0};
    return s;
}

std::vector<std::string> slotsOf(const SubagentOrder& order) {
    std::vector<std::string> out;
    for (const auto& e : order.order) out.push_back(e ? *e : "_");
    return out;
}

}  // namespace

TEST(SubagentOrder, FirstUpdateAppliesAtOnce) {
    SubagentOrder order;
    auto slots = order.update(std::vector{sub("b"), sub("a"), sub("c")}, Date{100}, Date{kLongAgo});
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(slots.at("a"), 0);
    EXPECT_EQ(order.lastApplyAt, Date{100});
    EXPECT_EQ(order.lastReorderAt, Date::distantPast());
    EXPECT_EQ(order.placedTier.size(), 3u);
}

TEST(SubagentOrder, InputFreezeThenConfirmation) {
    SubagentOrder order;
    order.update(std::vector{sub("b"), sub("a"), sub("c")}, Date{100}, Date{99});
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(order.placedTier.empty());
    EXPECT_EQ(order.lastApplyAt, Date::distantPast());
    order.update(std::vector{sub("b"), sub("a"), sub("c")}, Date{100.1}, Date{99});
    EXPECT_EQ(order.placedTier.size(), 3u);
    EXPECT_EQ(order.lastApplyAt, Date::distantPast());
}

TEST(SubagentOrder, HolesStayUntilAnApplyAndNewcomersFillThem) {
    SubagentOrder order;
    order.update(std::vector{sub("a"), sub("b"), sub("c")}, Date{100}, Date{kLongAgo});
    auto slots = order.update(std::vector{sub("a"), sub("c")}, Date{100.5}, Date{kLongAgo});
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "_", "c"}));
    EXPECT_EQ(slots.at("c"), 2);
    // A newcomer in an update that applies nothing takes the hole.
    order.update(std::vector{sub("a"), sub("c"), sub("d")}, Date{100.8}, Date{100.7});
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "d", "c"}));

    SubagentOrder closing;
    closing.update(std::vector{sub("a"), sub("b"), sub("c")}, Date{100}, Date{kLongAgo});
    closing.update(std::vector{sub("a"), sub("c")}, Date{101.2}, Date{kLongAgo});
    EXPECT_EQ(slotsOf(closing), (std::vector<std::string>{"a", "c"}));
}

TEST(SubagentOrder, WaitingBehindOtherIsUrgentButRespectsTheFreeze) {
    SubagentOrder order;
    order.update(std::vector{sub("a"), sub("w")}, Date{100}, Date{kLongAgo});
    auto waiting = std::vector{sub("a"), sub("w", SessionActivity::waitingPermission)};
    order.update(waiting, Date{100.1}, Date{100});
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"a", "w"}));
    order.update(waiting, Date{101.6}, Date{100});
    EXPECT_EQ(slotsOf(order), (std::vector<std::string>{"w", "a"}));
    EXPECT_EQ(order.lastReorderAt, Date{101.6});
}

TEST(SubagentOrder, OvertakingNeedsRatioAndMargin) {
    struct Case {
        double ahead;
        double behind;
        bool swaps;
    };
    for (const Case& c : {Case{4.0, 6.0, false}, Case{4.0, 8.0, true}, Case{10.0, 13.0, true}, Case{10.0, 12.9, false}}) {
        SubagentOrder order;
        std::unordered_map<std::string, SubagentOrder::Info> infos{
            {"x", {SubagentOrder::Tier::working, c.ahead, Date{0}, Date{0}}},
            {"y", {SubagentOrder::Tier::working, c.behind, Date{0}, Date{0}}}};
        order.placedTier = {{"x", SubagentOrder::Tier::working}, {"y", SubagentOrder::Tier::working}};
        auto desired = order.desiredOrder({"x", "y"}, infos, Date{100});
        EXPECT_EQ(desired.front(), c.swaps ? "y" : "x") << c.ahead << " " << c.behind;
    }
}

TEST(SubagentOrder, EndedWaitIsProtectedAndDoneByFinishTime) {
    SubagentOrder order;
    order.placedTier = {{"w", SubagentOrder::Tier::waiting}, {"busy", SubagentOrder::Tier::working}};
    order.waitEndedAt = {{"w", Date{95}}};
    std::unordered_map<std::string, SubagentOrder::Info> infos{
        {"busy", {SubagentOrder::Tier::working, 50, Date{0}, Date{0}}},
        {"w", {SubagentOrder::Tier::working, 0, Date{0}, Date{0}}},
        {"d1", {SubagentOrder::Tier::done, 0, Date{10}, Date{0}}},
        {"d2", {SubagentOrder::Tier::done, 0, Date{20}, Date{0}}},
        {"idle", {SubagentOrder::Tier::other, 0, Date{0}, Date{0}}}};
    EXPECT_EQ(order.desiredOrder({"busy", "w"}, infos, Date{100}),
              (std::vector<std::string>{"w", "busy", "d2", "d1", "idle"}));
    // The protection ends after 30 s.
    EXPECT_EQ(order.desiredOrder({"busy", "w"}, infos, Date{125.1})[0], "busy");
}

TEST(SubagentOrder, WaitEndBookkeepingAndClockBack) {
    SubagentOrder order;
    order.update(std::vector{sub("w", SessionActivity::waitingQuestion)}, Date{100}, Date{kLongAgo});
    order.update(std::vector{sub("w", SessionActivity::tool)}, Date{101}, Date{kLongAgo});
    EXPECT_EQ(order.waitEndedAt.at("w"), Date{101});
    order.update(std::vector{sub("w", SessionActivity::waitingQuestion)}, Date{102}, Date{kLongAgo});
    EXPECT_FALSE(order.waitEndedAt.contains("w"));

    order.update(std::vector{sub("w"), sub("z")}, Date{50}, Date{kLongAgo});
    EXPECT_EQ(order.lastApplyAt, Date{50});  // reset to the distant past, then applied
    order.update({}, Date{60}, Date{kLongAgo});
    EXPECT_TRUE(order.order.empty());
    EXPECT_TRUE(order.history.empty());
    EXPECT_TRUE(order.placedTier.empty());
}

TEST(SubagentOrder, HasWaitingBehindOther) {
    std::unordered_map<std::string, SubagentOrder::Info> infos{{"w", {SubagentOrder::Tier::waiting, 0, {}, {}}},
                                                               {"o", {SubagentOrder::Tier::working, 0, {}, {}}}};
    EXPECT_FALSE(SubagentOrder::hasWaitingBehindOther({"w", "o"}, infos));
    EXPECT_TRUE(SubagentOrder::hasWaitingBehindOther({"o", "w"}, infos));
    EXPECT_TRUE(SubagentOrder::hasWaitingBehindOther({"unknown", "w"}, infos));
}

// Past a few dozen subagents the update finds ids by hash; the order is the same.
TEST(SubagentOrder, ManySubagentsAndARepeatedID) {
    SubagentOrder order;
    std::vector<SubagentSnapshot> list;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        std::string id = "s" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        list.push_back(sub(id));
        expected.push_back(id);
    }
    std::reverse(list.begin(), list.end());
    list.push_back(sub("s07", SessionActivity::waitingQuestion));  // the last facts of an id count
    auto slots = order.update(list, Date{100}, Date{kLongAgo});
    std::erase(expected, "s07");
    expected.insert(expected.begin(), "s07");
    EXPECT_EQ(slotsOf(order), expected);
    EXPECT_EQ(slots.size(), 40u);
    EXPECT_EQ(slots.at("s07"), 0);
    EXPECT_EQ(order.placedTier.at("s07"), SubagentOrder::Tier::waiting);

    // Those gone leave holes, trailing ones are dropped.
    list.erase(list.begin(), list.begin() + 2);  // s39, s38
    list.erase(list.begin() + 4);                // s33
    order.update(list, Date{100.5}, Date{kLongAgo});
    EXPECT_EQ(order.order.size(), 38u);
    EXPECT_FALSE(order.order[33].has_value());
    EXPECT_EQ(order.history.size(), 37u);
}
