#include <gtest/gtest.h>

#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"
#include "VazadarSessions/Topics/TopicIndex.hpp"
#include "VazadarSessions/Topics/TopicNavigationState.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

namespace {

TopicSnapshot topicOf(const std::string& id, TopicGrouping grouping, std::map<std::string, int64_t> slots,
                      int64_t waiting = 0, int64_t rank = 1) {
    TopicSnapshot t;
    t.definition = TopicDefinition{id, grouping, id, "name " + id, {}, rank};
    for (const auto& [uid, slot] : slots) t.memberUIDs.insert(uid);
    t.placement.slots = std::move(slots);
    t.waiting = waiting;
    return t;
}

TopicCatalog catalogOf(std::vector<TopicSnapshot> topics, TopicGrouping grouping = TopicGrouping::host) {
    TopicCatalog c;
    c.grouping = grouping;
    TopicSnapshot all = topicOf("all", TopicGrouping::none, {});
    for (const auto& t : topics) {
        for (const auto& [uid, slot] : t.placement.slots) {
            all.placement.slots[uid] = slot;
            all.memberUIDs.insert(uid);
            c.membership[uid] = t.definition.id;
        }
    }
    c.topics.push_back(all);
    for (auto& t : topics) c.topics.push_back(std::move(t));
    c.revision = 1;
    return c;
}

TopicPreferences hostPrefs() { return TopicPreferences(TopicGrouping::host, TopicOrderPolicy::fixed, "all"); }

}  // namespace

TEST(TopicNavigationState, FreshStatePresentsAll) {
    TopicNavigationState nav(hostPrefs());
    const auto p = nav.placement(TopicCatalog{}, {});
    EXPECT_EQ(p.active.definition.id, "all");
    EXPECT_FALSE(p.pickerOpen);
    EXPECT_EQ(p.navigationRevision, 0u);
    EXPECT_EQ(nav.activePage(), 0);
    EXPECT_EQ(nav.referencedTopicIDs(), (std::set<std::string>{"all"}));
}

TEST(TopicNavigationState, StartingTopicRules) {
    TopicPreferences prefs = hostPrefs();
    prefs.startingTopicID = "host:far";
    prefs.startingDefinition = TopicDefinition{"host:far", TopicGrouping::host, "far", "far", {}, 0};
    TopicNavigationState nav(prefs);
    nav.catalogTopics(TopicCatalog{});
    EXPECT_EQ(nav.activeTopicID, "host:far");
    EXPECT_EQ(nav.placement(TopicCatalog{}, {}).active.definition.name, "far");
    nav.catalogTopics(catalogOf({}));  // only once
    EXPECT_TRUE(nav.started);

    TopicPreferences local = hostPrefs();
    local.startingTopicID = "host:local";
    TopicNavigationState here(local);
    here.catalogTopics(TopicCatalog{});
    EXPECT_EQ(here.activeDefinition.name, "This computer");

    TopicPreferences agent(TopicGrouping::agent, TopicOrderPolicy::fixed, "agent:Not Valid");
    TopicNavigationState invalid(agent);
    invalid.catalogTopics(TopicCatalog{});
    EXPECT_EQ(invalid.activeTopicID, "all");
    EXPECT_TRUE(invalid.started);
    agent.startingTopicID = "agent:codex";
    TopicNavigationState codex(agent);
    codex.catalogTopics(TopicCatalog{});
    EXPECT_EQ(codex.activeDefinition.name, "Codex");
}

TEST(TopicNavigationState, PickerPagesAndKeys) {
    TopicNavigationState none(TopicPreferences{});
    none.openPicker(catalogOf({}));
    EXPECT_FALSE(none.pickerOpen);
    EXPECT_EQ(none.revision, 0u);

    TopicNavigationState nav(hostPrefs());
    std::vector<TopicSnapshot> topics;
    for (int i = 0; i < 8; ++i) topics.push_back(topicOf("host:h" + std::to_string(i), TopicGrouping::host, {{"u" + std::to_string(i), 0}}));
    const auto catalog = catalogOf(topics);
    nav.openPicker(catalog);
    EXPECT_EQ(nav.frozen.size(), 9u);
    EXPECT_EQ(nav.pickerPageCount(), 2);
    EXPECT_EQ(nav.revision, 1u);
    EXPECT_EQ(nav.pickerEpoch, 1u);
    nav.movePage(1, catalog);
    EXPECT_EQ(nav.pickerPage, 1);
    EXPECT_EQ(nav.pickerEntry(1)->id, "host:h7");
    EXPECT_FALSE(nav.pickerEntry(2));
    EXPECT_EQ(nav.pickerEntry(0)->id, "all");
    EXPECT_FALSE(nav.pickerEntry(8));
    EXPECT_FALSE(nav.pickerEntry(-1));
    const auto before = nav.revision;
    nav.movePage(1, catalog);
    nav.movePage(-5, catalog);
    EXPECT_EQ(nav.pickerPage, 0);
    nav.movePage(-1, catalog);
    EXPECT_EQ(nav.revision, before + 1);
    const auto presented = nav.placement(catalog, {});
    EXPECT_EQ(presented.entries.size(), 8u);

    nav.closePicker();
    nav.frozen = {TopicNavigationState::allDefinition()};
    EXPECT_EQ(nav.pickerPageCount(), 1);
}

TEST(TopicNavigationState, PickerEntriesAndWaitingFirst) {
    TopicPreferences prefs = hostPrefs();
    prefs.order = TopicOrderPolicy::waitingFirst;
    TopicNavigationState nav(prefs);
    auto empty = topicOf("host:empty", TopicGrouping::host, {});
    auto calm = topicOf("host:calm", TopicGrouping::host, {{"a", 0}}, 0, 1);
    auto busy = topicOf("host:busy", TopicGrouping::host, {{"b", 0}}, 2, 2);
    auto alsoCalm = topicOf("host:calm2", TopicGrouping::host, {{"c", 0}}, 0, 3);
    const auto catalog = catalogOf({empty, calm, busy, alsoCalm});
    nav.activeTopicID = "host:gone";
    nav.activeDefinition = TopicDefinition{"host:gone", TopicGrouping::host, "gone", "gone", {}, 0};
    nav.openPicker(catalog);
    std::vector<std::string> ids;
    for (const auto& d : nav.frozen) ids.push_back(d.id);
    // The made-up entry for the active topic has rank 0, so it leads the topics without waiting sessions.
    EXPECT_EQ(ids, (std::vector<std::string>{"all", "host:busy", "host:gone", "host:calm", "host:calm2"}));
}

TEST(TopicNavigationState, PagesSyncAndPreferences) {
    TopicNavigationState nav(hostPrefs());
    auto big = topicOf("host:big", TopicGrouping::host, {{"a", 0}, {"b", 20}});
    auto catalog = catalogOf({big});
    nav.activate(big.definition, catalog);
    const auto r = nav.revision;
    nav.setPage(0, catalog);
    EXPECT_TRUE(nav.pages.empty());
    EXPECT_EQ(nav.revision, r);
    nav.setPage(9, catalog);
    EXPECT_EQ(nav.activePage(), 2);
    nav.setPage(-4, catalog);
    EXPECT_EQ(nav.activePage(), 0);
    nav.movePage(2, catalog);
    EXPECT_EQ(nav.activePage(), 2);

    big.placement.slots.erase("b");
    catalog = catalogOf({big});
    const auto beforeSync = nav.revision;
    nav.sync(catalog);
    EXPECT_EQ(nav.activePage(), 0);
    EXPECT_EQ(nav.revision, beforeSync + 1);

    TopicPreferences sameGrouping = hostPrefs();
    sameGrouping.order = TopicOrderPolicy::waitingFirst;
    const auto beforePrefs = nav.revision;
    nav.applyPreferences(sameGrouping, catalog);
    EXPECT_EQ(nav.revision, beforePrefs);
    nav.applyPreferences(TopicPreferences(TopicGrouping::agent, TopicOrderPolicy::fixed, "all"), catalog);
    EXPECT_EQ(nav.activeTopicID, "all");
    EXPECT_EQ(nav.revision, beforePrefs + 2);
}

TEST(TopicNavigationState, HubTargets) {
    auto waiting3 = session("w3", 3, SessionActivity::waitingPermission, "mac2");
    auto waiting12 = session("w12", 12, SessionActivity::waitingQuestion);
    auto idle = session("i", 0);
    const std::vector<SessionSnapshot> sessions{waiting12, waiting3, idle};
    auto far = topicOf("host:mac2", TopicGrouping::host, {{waiting3.uid(), 9}});
    auto here = topicOf("host:local", TopicGrouping::host, {{waiting12.uid(), 0}, {idle.uid(), 1}});
    auto catalog = catalogOf({here, far});
    TopicNavigationState nav(hostPrefs());
    nav.activate(here.definition, catalog);

    EXPECT_FALSE(nav.globalTarget(std::vector{idle}, catalog));
    auto target = nav.globalTarget(sessions, catalog);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->sessionUID, waiting3.uid());
    EXPECT_EQ(target->remoteHost, "mac2");
    EXPECT_EQ(target->destinationTopicID, "host:mac2");
    EXPECT_EQ(target->destinationPage, 1);
    EXPECT_EQ(target->destinationPageCount, 2);
    EXPECT_EQ(nav.placement(catalog, sessions).globalTarget, target);

    // A target made before the picker opened is refused.
    auto stale = nav;
    stale.openPicker(catalog);
    EXPECT_FALSE(stale.topic(*target, sessions, catalog));
    EXPECT_EQ(stale.activeTopicID, "host:local");

    ASSERT_TRUE(nav.topic(*target, sessions, catalog));
    EXPECT_EQ(nav.activeTopicID, "host:mac2");
    EXPECT_EQ(nav.activePage(), 1);

    // The destination no longer holds the session: the jump lands in "all".
    TopicNavigationState other(hostPrefs());
    auto moved = catalogOf({here, topicOf("host:mac2", TopicGrouping::host, {})});
    moved.topics[0].placement.slots[waiting3.uid()] = 9;
    HubNavigationTarget old = *target;
    old.presentationRevision = other.revision;
    ASSERT_TRUE(other.topic(old, sessions, moved));
    EXPECT_EQ(other.activeTopicID, "all");
    EXPECT_EQ(other.activePage(), 1);

    auto local = nav.globalTarget(std::vector{waiting12}, catalog);
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->remoteHost);
}
