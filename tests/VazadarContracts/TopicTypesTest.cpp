#include <gtest/gtest.h>

#include "VazadarContracts/Pad/HubNavigationTarget.hpp"
#include "VazadarContracts/Topics/TopicDefinition.hpp"
#include "VazadarContracts/Topics/TopicKey.hpp"
#include "VazadarContracts/Topics/TopicPinContext.hpp"
#include "VazadarContracts/Topics/TopicPlacement.hpp"
#include "VazadarContracts/Topics/TopicSnapshot.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

namespace {

template <class T>
size_t hashOf(const T& v) {
    return std::hash<T>{}(v);
}

TopicDefinition codexTopic() {
    return TopicDefinition{"agent:codex", TopicGrouping::agent, "codex", "Codex", VazadarColor{1, 2, 3}, 0};
}

TopicSnapshot snapshot(std::set<std::string> members, int64_t waiting, int64_t working, int64_t remote) {
    return TopicSnapshot{codexTopic(), std::move(members), TopicPlacement{}, waiting, working, remote};
}

}  // namespace

TEST(TopicTypesTest, DefinitionJSONRoundTripAndStrictDecoding) {
    const TopicDefinition d = codexTopic();
    auto text = encodeJSON(toJSON(d));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, R"({"color":{"b":3,"g":2,"r":1},"grouping":"agent","id":"agent:codex","name":"Codex","rank":0,"selector":"codex"})");
    EXPECT_EQ(decodeJSON<TopicDefinition>(*text), d);

    const char* refused[] = {
        R"({"id":"a","grouping":"Agent","selector":"","name":"","color":{"r":1,"g":2,"b":3},"rank":0})",
        R"({"id":"a","grouping":"agent","selector":"","name":"","color":{"r":256,"g":2,"b":3},"rank":0})",
        R"({"id":"a","grouping":"agent","selector":"","name":"","color":{"r":1,"g":2,"b":3}})",
        R"({"id":"a","grouping":"agent","selector":null,"name":"","color":{"r":1,"g":2,"b":3},"rank":0})",
        R"({"id":"a","grouping":"agent","selector":"","name":"","color":{"r":1,"g":2,"b":3},"rank":1.5})",
        R"(["a"])",
    };
    for (const char* json : refused) EXPECT_FALSE(decodeJSON<TopicDefinition>(json).has_value()) << json;
    // Unknown members are ignored.
    auto extra = decodeJSON<TopicDefinition>(
        R"({"id":"all","grouping":"none","selector":"all","name":"All","color":{"r":156,"g":143,"b":128},"rank":0,"x":1})");
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(*extra, TopicDefinition::all());
}

TEST(TopicTypesTest, CatchAllDefinition) {
    const auto all = TopicDefinition::all();
    EXPECT_EQ(all.id, "all");
    EXPECT_EQ(all.grouping, TopicGrouping::none);
    EXPECT_EQ(all.selector, "all");
    EXPECT_EQ(all.color, (VazadarColor{156, 143, 128}));
    EXPECT_EQ(all.rank, 0);
}

TEST(TopicTypesTest, PlacementPagesAndLookup) {
    const std::pair<std::map<std::string, int64_t>, int64_t> pages[] = {
        {{}, 1}, {{{"a", 0}, {"b", 7}}, 1}, {{{"a", 8}}, 2}, {{{"a", 15}}, 2}, {{{"a", 16}}, 3}, {{{"a", -5}}, 1},
    };
    for (const auto& [slots, count] : pages) EXPECT_EQ((TopicPlacement{slots, {}, 0}.pageCount()), count);

    EXPECT_EQ((TopicPlacement{{{"a", 11}}, {}, 0}.uid(3, 1)), "a");
    EXPECT_EQ((TopicPlacement{{{"a", 3}}, {}, 0}.uid(3, 1)), std::nullopt);
    EXPECT_EQ((TopicPlacement{{{"a", 3}}, {}, 0}.uid(3, INT64_MAX)), std::nullopt);
}

TEST(TopicTypesTest, AllRemoteNeedsMembers) {
    EXPECT_FALSE(snapshot({}, 0, 0, 0).isAllRemote());
    EXPECT_TRUE(snapshot({"a", "b", "c"}, 0, 0, 3).isAllRemote());
    EXPECT_FALSE(snapshot({"a", "b", "c"}, 0, 0, 2).isAllRemote());
    EXPECT_EQ(snapshot({"a", "b"}, 0, 0, 0).memberCount(), 2);
}

TEST(TopicTypesTest, KeyTitleCountsAndSpokenLabel) {
    TopicKey local{snapshot({"a"}, 7, 100, 0), false, 1};
    EXPECT_EQ(local.title(), "Codex");
    EXPECT_EQ(local.countLines()[0], "7 waiting");
    EXPECT_EQ(local.countLines()[1], "99+ working");
    EXPECT_EQ(local.accessibilityLabel(), "Codex, 7 waiting, 100 working");

    TopicKey selectedRemote{snapshot({"a"}, 3, 120, 1), true, 1};
    EXPECT_EQ(selectedRemote.title(), "\u2713 \U0001F310 Codex");
    EXPECT_EQ(selectedRemote.accessibilityLabel(), "Codex, selected, remote, 3 waiting, 120 working");

    TopicKey empty{snapshot({}, 0, 0, 0), false, 1};
    EXPECT_EQ(empty.title(), "Codex");
}

TEST(TopicTypesTest, EqualityAndHashCoverEveryField) {
    const TopicKey base{TopicSnapshot{codexTopic(), {"a"}, TopicPlacement{{{"a", 0}}, {"a"}, 1}, 1, 2, 0}, false, 1};
    std::vector<TopicKey> variants(9, base);
    variants[0].topic.definition.name = "Other";
    variants[1].topic.definition.color.b = 9;
    variants[2].topic.memberUIDs.insert("b");
    variants[3].topic.placement.slots["a"] = 1;
    variants[4].topic.placement.pinnedUIDs.clear();
    variants[5].topic.placement.revision = 2;
    variants[6].topic.remote = 1;
    variants[7].selected = true;
    variants[8].epoch = 2;
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(hashOf(v), hashOf(base));
    }
    EXPECT_EQ(hashOf(TopicKey(base)), hashOf(base));

    const TopicPinContext pin{"agent:codex", 3, 9};
    EXPECT_NE(pin, (TopicPinContext{"agent:codex", 4, 9}));
    EXPECT_NE(hashOf(pin), hashOf(TopicPinContext{"agent:codex", 3, 8}));

    const HubNavigationTarget target{"uid", "Name", AgentKind::codex, std::nullopt, "agent:codex", "Codex", 0, 1, 5};
    HubNavigationTarget remote = target;
    remote.remoteHost = "";
    EXPECT_NE(remote, target);
    EXPECT_NE(hashOf(remote), hashOf(target));
    HubNavigationTarget later = target;
    later.presentationRevision = 6;
    EXPECT_NE(hashOf(later), hashOf(target));
}
