#include <gtest/gtest.h>

#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"
#include "VazadarSessions/Topics/TopicIndex.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

TopicPreferences grouped(TopicGrouping g) { return TopicPreferences(g, TopicOrderPolicy::fixed, "all"); }

TopicIndex::OrderingInputs at(double now) {
    TopicIndex::OrderingInputs in;
    in.now = Date{now};
    return in;
}

SessionSnapshot in(const std::string& id, const std::string& cwd, const std::string& host = "local",
                   SessionActivity activity = SessionActivity::idle, AgentKind agent = AgentKind::claudeCode) {
    auto s = session(id, 0, activity, host, std::move(agent));
    s.cwd = cwd;
    return s;
}

std::vector<std::string> topicIDs(const TopicCatalog& c) {
    std::vector<std::string> ids;
    for (const auto& t : c.topics) ids.push_back(t.definition.id);
    return ids;
}

}  // namespace

TEST(TopicIndex, DigestsPathsAndColours) {
    EXPECT_EQ(TopicIndex::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(TopicIndex::normalizedPath("/home//me/app/"), "/home/me/app");
    EXPECT_EQ(TopicIndex::normalizedPath("/"), "/");
    EXPECT_EQ(TopicIndex::topicColor("host:local"), VazadarColor::hex(0xA89CE4));
    EXPECT_EQ(TopicIndex::topicColor("project:none"), VazadarColor::hex(0xA89CE4));
}

TEST(TopicIndex, ProjectDefinitions) {
    const TopicIndex::Descriptors none;
    auto d = TopicIndex::definition(in("a", "/home//me/app/"), TopicGrouping::project, none, {});
    EXPECT_EQ(d.id, "project:aea05ced11710c5809762ef1bc7ddf114a5d19a6048bae35ae8c8c1c9882b4c6");
    EXPECT_EQ(d.selector, "5:local/home/me/app");
    EXPECT_EQ(d.name, "app");
    EXPECT_EQ(TopicIndex::definition(in("b", "/home/me/app"), TopicGrouping::project, none, {}).id, d.id);
    EXPECT_EQ(TopicIndex::definition(in("c", "/home/me/app", "mac2"), TopicGrouping::project, none, {}).id,
              "project:dd8f19833d4cca53bd2a427bdb0531cac1b821a9ecedbd8c5e9a0ca3e7084a6c");
    auto relative = TopicIndex::definition(in("d", "relative/dir"), TopicGrouping::project, none, {});
    EXPECT_EQ(relative.id, "project:none");
    EXPECT_EQ(relative.name, "No project");
    EXPECT_EQ(relative.selector, "");
    auto adapter = in("e", "/x", "local", SessionActivity::idle, AgentKind("com.example.tool"));
    adapter.project = "Widget";
    auto p = TopicIndex::definition(adapter, TopicGrouping::project, none, {});
    EXPECT_EQ(p.id, "project:f11131798aa38e74107e632c19625eca6548b3847769a2717f6466b395de4bd9");
    EXPECT_EQ(p.name, "Widget");
}

TEST(TopicIndex, FirstRebuildAndNoSessions) {
    TopicIndex index;
    EXPECT_TRUE(index.catalog.topics.empty());
    index.rebuild({}, grouped(TopicGrouping::none), {}, at(10), {});
    ASSERT_EQ(index.catalog.topics.size(), 1u);
    EXPECT_EQ(index.catalog.topics[0].definition.id, "all");
    EXPECT_EQ(index.catalog.topics[0].placement.revision, 1u);
    const uint64_t revision = index.catalog.revision;
    index.rebuild({}, grouped(TopicGrouping::none), {}, at(11), {});
    EXPECT_EQ(index.catalog.topics[0].placement.revision, 1u);
    EXPECT_EQ(index.catalog.revision, revision);
}

TEST(TopicIndex, EmptyActivityAndDuplicateUIDs) {
    TopicIndex index;
    auto gone = in("gone", "/p", "local", SessionActivity::empty);
    auto first = in("a", "/p", "local", SessionActivity::waitingPermission);
    auto dup = in("a", "/q", "local", SessionActivity::thinking);
    index.rebuild(std::vector{gone, first, dup}, grouped(TopicGrouping::project), {}, at(10), {});
    const auto all = index.catalog.topic("all");
    EXPECT_EQ(all->memberUIDs, (std::set<std::string>{first.uid()}));
    EXPECT_EQ(all->waiting, 1);
    EXPECT_EQ(all->working, 0);
    EXPECT_EQ(index.catalog.topics.size(), 2u);
}

TEST(TopicIndex, HostGroupingOrderAndStickyPlaces) {
    TopicIndex index;
    std::vector<SessionSnapshot> s{in("a", "/p", "zed"), in("b", "/p", "alpha"), in("c", "/p", "local")};
    index.rebuild(s, grouped(TopicGrouping::host), {}, at(10), {});
    EXPECT_EQ(topicIDs(index.catalog), (std::vector<std::string>{"all", "host:local", "host:alpha", "host:zed"}));
    EXPECT_EQ(index.catalog.topic("host:local")->definition.name, "This computer");
    EXPECT_EQ(index.catalog.topic("host:zed")->definition.rank, 3);
    EXPECT_EQ(index.catalog.topic("host:zed")->remote, 1);
    s.push_back(in("d", "/p", "aaa"));
    index.rebuild(s, grouped(TopicGrouping::host), {}, at(11), {});
    EXPECT_EQ(topicIDs(index.catalog), (std::vector<std::string>{"all", "host:local", "host:alpha", "host:zed", "host:aaa"}));
}

TEST(TopicIndex, AgentGroupingOrderAndColours) {
    TopicIndex index;
    std::vector<SessionSnapshot> s{in("a", "/p", "local", SessionActivity::idle, AgentKind("com.zeta.agent")),
                                   in("b", "/p", "local", SessionActivity::idle, AgentKind::kimiCode),
                                   in("c", "/p", "local", SessionActivity::idle, AgentKind::claudeCode),
                                   in("d", "/p", "local", SessionActivity::idle, AgentKind("com.alpha.agent"))};
    index.rebuild(s, grouped(TopicGrouping::agent), {}, at(10), {});
    EXPECT_EQ(topicIDs(index.catalog), (std::vector<std::string>{"all", "agent:claude-code", "agent:kimi-code",
                                                                 "agent:com.alpha.agent", "agent:com.zeta.agent"}));
    EXPECT_EQ(index.catalog.topic("agent:com.alpha.agent")->definition.name, "com.alpha.agent");
    EXPECT_EQ(index.catalog.topic("agent:claude-code")->definition.name, "Claude Code");
    EXPECT_EQ(index.catalog.topic("agent:claude-code")->definition.color,
              TopicIndex::agentColor(AgentKind::claudeCode, {}));
}

TEST(TopicIndex, EqualProjectNamesAreToldApart) {
    TopicIndex index;
    std::vector<SessionSnapshot> s{in("a", "/one/app"), in("b", "/two/app"), in("c", "/three/app", "mac2")};
    auto adapterHere = in("d", "/x", "local", SessionActivity::idle, AgentKind("com.example.tool"));
    adapterHere.project = "Widget";
    auto adapterThere = in("e", "/x", "far", SessionActivity::idle, AgentKind("com.example.tool"));
    adapterThere.project = "Widget";
    s.push_back(adapterHere);
    s.push_back(adapterThere);
    index.rebuild(s, grouped(TopicGrouping::project), {}, at(10), {});
    std::set<std::string> names;
    for (const auto& t : index.catalog.topics) names.insert(t.definition.name);
    EXPECT_EQ(names, (std::set<std::string>{"All", "/one/app", "/two/app", "/three/app \xC2\xB7 mac2",
                                            "Widget \xC2\xB7 This computer", "Widget \xC2\xB7 far"}));
}

TEST(TopicIndex, EmptyTopicsStayUntilPruned) {
    TopicIndex index;
    auto a = in("a", "/p", "mac2");
    auto b = in("b", "/p", "local");
    index.rebuild(std::vector{a, b}, grouped(TopicGrouping::host), {}, at(10), {});
    index.rebuild(std::vector{b}, grouped(TopicGrouping::host), {}, at(11), {});
    auto empty = index.catalog.topic("host:mac2");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->memberUIDs.empty());
    EXPECT_EQ(empty->waiting + empty->working + empty->remote, 0);
    index.prune({"host:mac2"});
    EXPECT_EQ(index.definitions.size(), 2u);
    index.prune({});
    EXPECT_EQ(index.definitions.size(), 1u);
    EXPECT_FALSE(index.orders.contains("host:mac2"));
    index.rebuild(std::vector{b}, grouped(TopicGrouping::host), {}, at(12), {});
    EXPECT_FALSE(index.catalog.topic("host:mac2"));
}

TEST(TopicIndex, StartingDefinitionIsRetained) {
    TopicIndex index;
    TopicPreferences prefs = grouped(TopicGrouping::host);
    prefs.startingTopicID = "host:far";
    prefs.startingDefinition = TopicDefinition{"host:far", TopicGrouping::host, "far", "far", {}, 0};
    index.rebuild(std::vector{in("a", "/p")}, prefs, {"host:far"}, at(10), {});
    ASSERT_TRUE(index.catalog.topic("host:far"));
    EXPECT_TRUE(index.catalog.topic("host:far")->memberUIDs.empty());
}

TEST(TopicIndex, PinsMembershipRebuildsAndGroupingChanges) {
    TopicIndex index;
    auto a = in("a", "/p", "mac2");
    auto b = in("b", "/p", "mac2");
    index.rebuild(std::vector{a, b}, grouped(TopicGrouping::host), {}, at(10), {});
    EXPECT_EQ(index.membershipRebuilds, 1);
    const auto topic = index.catalog.topic("host:mac2");
    const int64_t slotB = topic->placement.slots.at(b.uid());
    EXPECT_FALSE(index.setPinned(b.uid(), "host:mac2", slotB + 1, true));
    EXPECT_FALSE(index.setPinned(b.uid(), "host:nowhere", slotB, true));
    ASSERT_TRUE(index.setPinned(b.uid(), "host:mac2", slotB, true));
    const uint64_t placementRevision = topic->placement.revision;
    index.rebuild(std::vector{a, b}, grouped(TopicGrouping::host), {}, at(11), {});
    EXPECT_EQ(index.membershipRebuilds, 1);
    EXPECT_EQ(index.catalog.topic("host:mac2")->placement.pinnedUIDs, (std::set<std::string>{b.uid()}));
    EXPECT_EQ(index.catalog.topic("host:mac2")->placement.revision, placementRevision + 1);
    EXPECT_EQ(index.pinnedKeys().size(), 1u);

    // A changed folder keeps the pin.
    auto moved = b;
    moved.cwd = "/elsewhere";
    index.rebuild(std::vector{a, moved}, grouped(TopicGrouping::host), {}, at(12), {});
    EXPECT_EQ(index.membershipRebuilds, 2);
    EXPECT_EQ(index.pinnedKeys().size(), 1u);

    // Grouping away and back: the order (and its pin) of a topic with members comes back.
    index.rebuild(std::vector{a, moved}, grouped(TopicGrouping::agent), {}, at(13), {});
    EXPECT_TRUE(index.orders.contains("host:mac2"));
    index.rebuild(std::vector{a, moved}, grouped(TopicGrouping::host), {}, at(14), {});
    EXPECT_EQ(index.catalog.topic("host:mac2")->placement.pinnedUIDs, (std::set<std::string>{b.uid()}));

    // The session leaves: its pins go in every topic.
    index.rebuild(std::vector{a}, grouped(TopicGrouping::host), {}, at(15), {});
    EXPECT_TRUE(index.pinnedKeys().empty());
    index.unpin(GridSessionOrder::key(a));
}

TEST(TopicIndex, OrdersOfForgottenGroupingsDoNotAccumulate) {
    TopicIndex index;
    for (int round = 0; round < 20; ++round) {
        std::vector<SessionSnapshot> s{in("s" + std::to_string(round), "/p" + std::to_string(round), "h" + std::to_string(round))};
        index.rebuild(s, grouped(TopicGrouping::project), {}, at(10 + 3 * round), {});
        index.rebuild(s, grouped(TopicGrouping::host), {}, at(11 + 3 * round), {});
        index.rebuild(s, grouped(TopicGrouping::agent), {}, at(12 + 3 * round), {});
    }
    EXPECT_LE(index.orders.size(), 4u);
}

// The same sessions again skip the regrouping; any change of an identity, even with the count
// unchanged, regroups and lets the pins of vanished sessions go.
TEST(TopicIndex, IdentityChangesRegroupWhateverTheCount) {
    const auto a = in("a", "/p", "mac2");
    const auto b = in("b", "/p", "mac2");
    auto withCwd = b;
    withCwd.cwd = "/q";
    auto external = in("x", "/p", "mac2", SessionActivity::idle, AgentKind("com.example.agent"));
    external.project = "one";
    auto otherProject = external;
    otherProject.project = "two";
    struct Case {
        const char* name;
        std::vector<SessionSnapshot> before;
        std::vector<SessionSnapshot> after;
        bool regroups;
        bool pinKept;
    };
    const std::vector<Case> cases{
        {"swapped", {a, b}, {b, a}, false, true},
        {"replaced", {a, b}, {a, in("c", "/p", "mac2")}, true, false},
        {"moved folder", {a, b}, {a, withCwd}, true, true},
        {"other host", {a, b}, {a, in("b", "/p", "mac3")}, true, false},
        {"other project", {a, external}, {a, otherProject}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopicIndex index;
        index.rebuild(c.before, grouped(TopicGrouping::host), {}, at(10), {});
        index.rebuild(c.before, grouped(TopicGrouping::host), {}, at(11), {});
        ASSERT_EQ(index.membershipRebuilds, 1);
        const std::string pinned = c.before[1].uid();
        const int64_t slot = index.catalog.topic("host:mac2")->placement.slots.at(pinned);
        ASSERT_TRUE(index.setPinned(pinned, "host:mac2", slot, true));

        index.rebuild(c.after, grouped(TopicGrouping::host), {}, at(12), {});
        EXPECT_EQ(index.membershipRebuilds, c.regroups ? 2 : 1);
        EXPECT_EQ(index.pinnedKeys().size(), c.pinKept ? 1u : 0u);
        std::map<std::string, std::string> membership;
        for (const auto& s : c.after) membership[s.uid()] = "host:" + s.host;
        EXPECT_EQ(index.catalog.membership, membership);
        index.rebuild(c.after, grouped(TopicGrouping::host), {}, at(13), {});
        EXPECT_EQ(index.membershipRebuilds, c.regroups ? 2 : 1);
    }
}

// The "all" topic follows every change of a member's slot, pin or activity, and only then
// counts a revision.
TEST(TopicIndex, AllTopicFollowsItsMembers) {
    const auto a = in("a", "/p");
    const auto b = in("b", "/p", "mac2");
    auto moved = b;
    moved.slot = 4;
    auto pinned = b;
    pinned.isPinned = true;
    auto waiting = b;
    waiting.activity = SessionActivity::waitingQuestion;
    auto working = b;
    working.activity = SessionActivity::thinking;
    struct Case {
        const char* name;
        std::vector<SessionSnapshot> after;
        bool changes;
    };
    const std::vector<Case> cases{
        {"same", {a, b}, false},         {"slot", {a, moved}, true},     {"pin", {a, pinned}, true},
        {"waiting", {a, waiting}, true}, {"working", {a, working}, true}, {"replaced", {a, in("c", "/p")}, true},
        {"one fewer", {a}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopicIndex index;
        const std::vector<SessionSnapshot> before{a, b};
        index.rebuild(before, grouped(TopicGrouping::none), {}, at(10), {});
        index.rebuild(before, grouped(TopicGrouping::none), {}, at(11), {});
        const uint64_t revision = index.catalog.topic("all")->placement.revision;
        const uint64_t catalogRevision = index.catalog.revision;

        index.rebuild(c.after, grouped(TopicGrouping::none), {}, at(12), {});
        const auto all = index.catalog.topic("all");
        ASSERT_TRUE(all);
        std::set<std::string> members;
        std::map<std::string, int64_t> slots;
        std::set<std::string> pins;
        int64_t waitingCount = 0, workingCount = 0, remote = 0;
        for (const auto& s : c.after) {
            members.insert(s.uid());
            slots[s.uid()] = s.slot;
            if (s.isPinned) pins.insert(s.uid());
            waitingCount += isWaiting(s.activity);
            workingCount += isWorking(s.activity);
            remote += s.host != localHost;
        }
        EXPECT_EQ(all->memberUIDs, members);
        EXPECT_EQ(all->placement.slots, slots);
        EXPECT_EQ(all->placement.pinnedUIDs, pins);
        EXPECT_EQ(all->waiting, waitingCount);
        EXPECT_EQ(all->working, workingCount);
        EXPECT_EQ(all->remote, remote);
        EXPECT_EQ(index.catalog.revision, catalogRevision + (c.changes ? 1 : 0));
        const bool placementChanged = c.after.size() != before.size() || c.after.back().uid() != b.uid() ||
                                      c.after.back().slot != b.slot || c.after.back().isPinned;
        EXPECT_EQ(all->placement.revision, revision + (placementChanged ? 1 : 0));
    }
}
