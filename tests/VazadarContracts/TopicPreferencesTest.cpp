#include <gtest/gtest.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;

namespace {

const std::string kKey(TopicPreferences::defaultsKey);

TopicDefinition definition(std::string id, TopicGrouping grouping, std::string selector = "s", std::string name = "n") {
    return TopicDefinition{std::move(id), grouping, std::move(selector), std::move(name), VazadarColor{1, 2, 3}, 0};
}

class TopicPreferencesTest : public ::testing::Test {
protected:
    PreferencesStore store;
    TopicPreferences loadDocument(const std::string& json) {
        store.setData(kKey, json);
        return TopicPreferences::load(store);
    }
};

}  // namespace

TEST_F(TopicPreferencesTest, MissingOrNonDataValuesLoadAsDefaults) {
    EXPECT_EQ(TopicPreferences::load(store), TopicPreferences{});
    store.set(kKey, R"({"version":1,"groupBy":"agent","order":"fixed","startingTopicID":"all"})");  // a string, not data
    EXPECT_EQ(TopicPreferences::load(store), TopicPreferences{});
    EXPECT_EQ(loadDocument(""), TopicPreferences{});
}

TEST_F(TopicPreferencesTest, DocumentsLoadOnlyWhenDecodableAndValid) {
    EXPECT_EQ(loadDocument(R"({"version":1,"groupBy":"none","order":"fixed","startingTopicID":"all"})"), TopicPreferences{});
    EXPECT_EQ(loadDocument(R"({"version":1,"groupBy":"host","order":"waitingFirst","startingTopicID":"all","x":1})"),
              (TopicPreferences{TopicGrouping::host, TopicOrderPolicy::waitingFirst, "all"}));
    EXPECT_EQ(loadDocument(R"({"version":1,"groupBy":"agent","order":"fixed","startingTopicID":"agent:codex"})"),
              (TopicPreferences{TopicGrouping::agent, TopicOrderPolicy::fixed, "agent:codex"}));

    const char* defaults[] = {
        R"({"version":2,"groupBy":"none","order":"fixed","startingTopicID":"all"})",
        R"({"version":1,"groupBy":"project","order":"fixed","startingTopicID":"agent:codex"})",
        R"({"version":1,"groupBy":"none","order":"fixed","startingTopicID":"agent:codex"})",
        R"({"version":1,"groupBy":"agent","startingTopicID":"all"})",
        R"({"version":1,"groupBy":"Agent","order":"fixed","startingTopicID":"all"})",
        R"({"version":1,"groupBy":"agent","order":"fixed","startingTopicID":"agentcodex"})",
        R"({"version":"1","groupBy":"none","order":"fixed","startingTopicID":"all"})",
        R"({"version":1,"groupBy":"agent","order":"fixed","startingTopicID":"all","startingDefinition":{"id":"all"}})",
        R"([1])",
        R"({"version":1,)",
    };
    for (const char* json : defaults) {
        auto loaded = loadDocument(json);
        EXPECT_EQ(loaded, TopicPreferences{}) << json;
    }
}

TEST_F(TopicPreferencesTest, DocumentSizeLimit) {
    const std::string body = R"({"version":1,"groupBy":"host","order":"fixed","startingTopicID":"all"})";
    std::string exact = body;
    exact.insert(exact.size() - 1, std::string(8192 - body.size(), ' '));
    ASSERT_EQ(exact.size(), 8192u);
    EXPECT_EQ(loadDocument(exact).groupBy, TopicGrouping::host);
    exact.insert(exact.size() - 1, " ");
    EXPECT_EQ(loadDocument(exact), TopicPreferences{});
}

TEST_F(TopicPreferencesTest, ValidityRulesInOrder) {
    TopicPreferences p{TopicGrouping::agent, TopicOrderPolicy::fixed, "agent:codex"};
    EXPECT_TRUE(p.isValid());
    p.startingDefinition = definition("agent:codex", TopicGrouping::agent, std::string(4096, 's'), std::string(512, 'n'));
    EXPECT_TRUE(p.isValid());
    p.startingDefinition->name.push_back('n');
    EXPECT_FALSE(p.isValid());
    p.startingDefinition->name.pop_back();
    p.startingDefinition->selector.push_back('s');
    EXPECT_FALSE(p.isValid());
    p.startingDefinition = definition("agent:other", TopicGrouping::agent);
    EXPECT_FALSE(p.isValid());
    p.startingDefinition = definition("agent:codex", TopicGrouping::host);
    EXPECT_FALSE(p.isValid());

    TopicPreferences all{TopicGrouping::none, TopicOrderPolicy::fixed, "all"};
    for (auto g : allTopicGroupings()) {
        all.groupBy = g;
        EXPECT_TRUE(all.isValid());
    }
    TopicPreferences host{TopicGrouping::host, TopicOrderPolicy::fixed, "host:" + std::string(251, 'h')};
    EXPECT_EQ(host.startingTopicID.size(), 256u);
    EXPECT_TRUE(host.isValid());
    host.startingTopicID.push_back('h');
    EXPECT_FALSE(host.isValid());
    std::string wide = "host:";
    while (wide.size() < 258) wide += "\xE2\x82\xAC";  // three-byte characters
    host.startingTopicID = wide;
    EXPECT_FALSE(host.isValid());
    TopicPreferences v2;
    v2.version = 2;
    EXPECT_FALSE(v2.isValid());
}

TEST_F(TopicPreferencesTest, SaveRoundTripAndRefusals) {
    TempHome home;
    auto fileStore = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
    TopicPreferences p{TopicGrouping::project, TopicOrderPolicy::waitingFirst, "project:none"};
    p.startingDefinition = definition("project:none", TopicGrouping::project, "", "No project");
    ASSERT_TRUE(p.save(*fileStore));
    PreferencesStore reopened(AppPaths::preferencesFile());
    EXPECT_TRUE(reopened.data(kKey).has_value());
    EXPECT_EQ(TopicPreferences::load(reopened), p);

    TopicPreferences invalid{TopicGrouping::none, TopicOrderPolicy::fixed, "agent:codex"};
    EXPECT_FALSE(invalid.save(*fileStore));
    EXPECT_EQ(TopicPreferences::load(*fileStore), p);

    // Valid but too large once encoded.
    TopicPreferences big{TopicGrouping::host, TopicOrderPolicy::fixed, "host:h"};
    big.startingDefinition = definition("host:h", TopicGrouping::host, std::string(4096, '"'), "n");
    EXPECT_TRUE(big.isValid());
    EXPECT_FALSE(big.save(*fileStore));
    EXPECT_EQ(TopicPreferences::load(*fileStore), p);
}

TEST_F(TopicPreferencesTest, NullStartingDefinitionIsAbsentAndNeverWritten) {
    auto loaded = loadDocument(R"({"version":1,"groupBy":"agent","order":"fixed","startingTopicID":"all","startingDefinition":null})");
    EXPECT_EQ(loaded.groupBy, TopicGrouping::agent);
    EXPECT_FALSE(loaded.startingDefinition.has_value());
    ASSERT_TRUE(loaded.save(store));
    EXPECT_EQ(store.data(kKey)->find("startingDefinition"), std::string::npos);
}
