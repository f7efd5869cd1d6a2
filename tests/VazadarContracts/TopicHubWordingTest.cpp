#include <gtest/gtest.h>

#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicHubWording.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"

using namespace vazadar;

namespace {

HubSummary summary(int64_t waitingPermission, int64_t waitingQuestion) {
    std::map<SessionActivity, int64_t> counts;
    if (waitingPermission) counts[SessionActivity::waitingPermission] = waitingPermission;
    if (waitingQuestion) counts[SessionActivity::waitingQuestion] = waitingQuestion;
    counts[SessionActivity::idle] = 4;
    return HubSummary::make(counts, {}, 0, 1, "", {}, std::nullopt, {}, std::nullopt);
}

HubNavigationTarget target() {
    return HubNavigationTarget{"codex/local/1", "Fix tests", AgentKind::codex, std::nullopt, "agent:codex", "Codex", 0, 1, 3};
}

TopicSnapshot topic(std::string id) {
    TopicSnapshot s;
    s.definition.id = std::move(id);
    return s;
}

}  // namespace

TEST(TopicHubWordingTest, HeadlinePrefersWaitingSessionsOverTheEmptyMessage) {
    HubSummary s = summary(1, 1);
    s.activeTopicEmpty = true;
    s.activeTopicName = "Codex";
    EXPECT_EQ(TopicHubWording(s, false), (TopicHubWording{"2 waiting", "", "", false}));

    HubSummary empty = summary(0, 0);
    empty.activeTopicEmpty = true;
    empty.activeTopicName = "Codex";
    EXPECT_EQ(TopicHubWording(empty, true), (TopicHubWording{"Codex: empty", "", "", true}));
    EXPECT_EQ(TopicHubWording(empty, false), (TopicHubWording{"No sessions in Codex", "", "", true}));

    empty.activeTopicName.reset();
    EXPECT_EQ(TopicHubWording(empty, true), (TopicHubWording{"0 waiting", "", "", false}));

    EXPECT_EQ(TopicHubWording(summary(150, 0), true).headline, "99+ waiting");
}

TEST(TopicHubWordingTest, SessionAndDestination) {
    HubSummary s = summary(1, 0);
    s.waitingTarget = HubWaitingTarget{"u", "Waiting one", AgentKind::claudeCode, "local", 0, 1};
    EXPECT_EQ(TopicHubWording(s, false).session, "Waiting one");
    EXPECT_EQ(TopicHubWording(s, false).destination, "");

    s.globalTarget = target();
    EXPECT_EQ(TopicHubWording(s, false).session, "Fix tests");
    EXPECT_EQ(TopicHubWording(s, false).destination, "in Codex");
    s.activeTopicID = "agent:codex";
    EXPECT_EQ(TopicHubWording(s, false).destination, "");
    s.activeTopicID = "agent:zcode";
    EXPECT_EQ(TopicHubWording(s, false).destination, "in Codex");
}

TEST(TopicHubWordingTest, CatalogLookupAndPresentationEquality) {
    TopicCatalog empty;
    EXPECT_EQ(empty.topic("all"), std::nullopt);
    EXPECT_EQ(empty.revision, 0u);
    EXPECT_EQ(empty.grouping, TopicGrouping::none);

    TopicCatalog twice{TopicGrouping::agent, {topic("agent:codex"), topic("agent:codex")}, {}, 1};
    twice.topics[0].waiting = 1;
    ASSERT_TRUE(twice.topic("agent:codex").has_value());
    EXPECT_EQ(twice.topic("agent:codex")->waiting, 1);

    TopicPresentation a;
    a.entries = {topic("all")};
    TopicPresentation b = a;
    EXPECT_EQ(std::hash<TopicPresentation>{}(a), std::hash<TopicPresentation>{}(b));
    b.globalTarget = target();
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<TopicPresentation>{}(a), std::hash<TopicPresentation>{}(b));
    b = a;
    b.pickerEpoch = 1;
    EXPECT_NE(std::hash<TopicPresentation>{}(a), std::hash<TopicPresentation>{}(b));
}
