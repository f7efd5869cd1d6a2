// The Keypad page's rules without a window: menu contents, topic edits and lists, and what the
// keypad card shows for each takeover state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/KeypadCardState.hpp"
#include "Vazadar/VazadarApp/Settings/KeypadPageRules.hpp"
#include "Vazadar/VazadarApp/Settings/TopicPreferenceEdits.hpp"

namespace vazadar {
namespace {

std::vector<std::string> titles(const std::vector<KeypadPageRules::NumberOption>& options) {
    std::vector<std::string> out;
    for (const auto& [value, title] : options) out.push_back(title);
    return out;
}

TEST(KeypadPageRules, RecentSessionsMenuAddsAStoredValueInOrder) {
    struct Case {
        int64_t stored;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {120, {"30 min", "1 hour", "2 hours", "4 hours", "8 hours", "24 hours"}},
        {90, {"30 min", "1 hour", "90 min", "2 hours", "4 hours", "8 hours", "24 hours"}},
        {0, {"0 min", "30 min", "1 hour", "2 hours", "4 hours", "8 hours", "24 hours"}},
        {45, {"30 min", "45 min", "1 hour", "2 hours", "4 hours", "8 hours", "24 hours"}},
        {180, {"30 min", "1 hour", "2 hours", "3 hours", "4 hours", "8 hours", "24 hours"}},
        {2880, {"30 min", "1 hour", "2 hours", "4 hours", "8 hours", "24 hours", "48 hours"}},
        {1441, {"30 min", "1 hour", "2 hours", "4 hours", "8 hours", "24 hours", "1441 min"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(KeypadPageRules::recencyOptions(c.stored)), c.titles) << c.stored;
    const auto values = KeypadPageRules::recencyOptions(90);
    EXPECT_EQ(values[2].first, 90);
}

TEST(KeypadPageRules, FixedMenusInTheirOrder) {
    EXPECT_EQ(KeypadPageRules::idleDimOptions(),
              (std::vector<KeypadPageRules::NumberOption>{
                  {5, "After 5 min"}, {10, "After 10 min"}, {30, "After 30 min"}, {0, "Never"}}));
    EXPECT_EQ(KeypadPageRules::pressActionOptions(),
              (std::vector<KeypadPageRules::TextOption>{
                  {"openSession", "Open session"}, {"markRead", "Mark as read"}, {"nothing", "Do nothing"}}));
    EXPECT_EQ(KeypadPageRules::lockedModeOptions(),
              (std::vector<KeypadPageRules::TextOption>{
                  {"all", "Show everything"}, {"orbs", "Orbs only"}, {"off", "Keys off"}}));
    EXPECT_EQ(KeypadPageRules::groupingOptions(),
              (std::vector<KeypadPageRules::TextOption>{
                  {"none", "None"}, {"agent", "Agent"}, {"project", "Project"}, {"host", "Host"}}));
    EXPECT_EQ(KeypadPageRules::orderOptions(),
              (std::vector<KeypadPageRules::TextOption>{{"fixed", "Fixed"}, {"waitingFirst", "Waiting first"}}));
}

TopicSnapshot topic(std::string id, std::string name, std::set<std::string> members) {
    TopicSnapshot snapshot;
    snapshot.definition = TopicDefinition{id, TopicGrouping::agent, id, std::move(name), VazadarColor{10, 20, 30}, 1};
    snapshot.memberUIDs = std::move(members);
    return snapshot;
}

TopicCatalog catalog() {
    TopicCatalog c;
    c.grouping = TopicGrouping::agent;
    c.topics = {topic("all", "All", {"a", "b"}), topic("agent:codex", "Codex", {}),
                topic("agent:claude-code", "Claude Code", {"a"}), topic("agent:zcode", "ZCode", {})};
    return c;
}

TEST(KeypadPageRules, TopicEditsOfEachControl) {
    TopicPreferences stored(TopicGrouping::agent, TopicOrderPolicy::waitingFirst, "agent:codex");
    stored.startingDefinition = catalog().topics[1].definition;

    // A new grouping starts in "all", keeping the version and the order.
    const auto grouped = TopicPreferenceEdits::grouping(stored, TopicGrouping::project);
    EXPECT_EQ(grouped.groupBy, TopicGrouping::project);
    EXPECT_EQ(grouped.startingTopicID, "all");
    EXPECT_FALSE(grouped.startingDefinition.has_value());
    EXPECT_EQ(grouped.order, TopicOrderPolicy::waitingFirst);
    EXPECT_EQ(grouped.version, stored.version);

    // A start topic keeps a frozen copy only when the catalog holds it.
    const auto known = TopicPreferenceEdits::start(TopicPreferences(), "agent:claude-code", catalog());
    EXPECT_EQ(known.startingTopicID, "agent:claude-code");
    EXPECT_EQ(known.startingDefinition, catalog().topics[2].definition);
    const auto unknown = TopicPreferenceEdits::start(stored, "agent:gone", catalog());
    EXPECT_EQ(unknown.startingTopicID, "agent:gone");
    EXPECT_FALSE(unknown.startingDefinition.has_value());
    EXPECT_EQ(unknown.groupBy, TopicGrouping::agent);
    const auto all = TopicPreferenceEdits::start(stored, "all", catalog());
    EXPECT_FALSE(all.startingDefinition.has_value()) << "the catalog's own \"all\" is never frozen";

    const auto ordered = TopicPreferenceEdits::order(stored, TopicOrderPolicy::fixed);
    auto expected = stored;
    expected.order = TopicOrderPolicy::fixed;
    EXPECT_EQ(ordered, expected);
}

TEST(KeypadPageRules, TopicsWithoutSessionsAreListedOnlyWhileReferenced) {
    const auto ids = [](const std::vector<KeypadPageRules::TopicLine>& lines) {
        std::vector<std::string> out;
        for (const auto& line : lines) out.push_back(line.id);
        return out;
    };
    EXPECT_EQ(ids(KeypadPageRules::topicLines(catalog(), {"all"})),
              (std::vector<std::string>{"all", "agent:claude-code"}));
    EXPECT_EQ(ids(KeypadPageRules::topicLines(catalog(), {"all", "agent:zcode"})),
              (std::vector<std::string>{"all", "agent:claude-code", "agent:zcode"}));
    const auto lines = KeypadPageRules::topicLines(catalog(), {});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].members, 2);
    EXPECT_EQ(lines[1].name, "Claude Code");
    EXPECT_EQ(lines[1].color, (VazadarColor{10, 20, 30}));
    EXPECT_EQ(KeypadPageRules::startOptions(catalog()).size(), 4u) << "every topic can be the start";
}

TEST(KeypadPageRules, PhoneCardFollowsTheForcedValueElseTheAccountService) {
    EXPECT_TRUE(KeypadPageRules::phoneCardShown(true, false));
    EXPECT_FALSE(KeypadPageRules::phoneCardShown(false, true));
    EXPECT_TRUE(KeypadPageRules::phoneCardShown(std::nullopt, true));
    EXPECT_FALSE(KeypadPageRules::phoneCardShown(std::nullopt, false));
}

TEST(KeypadCardState, ChipButtonsAndTextByTakeoverState) {
    using P = KeypadCardState::Primary;
    struct Case {
        TakeoverState state;
        std::string chip;
        KeypadChipDot dot;
        P primary;
        bool primaryEnabled, identifyEnabled, explanation;
    };
    const std::vector<Case> cases = {
        {TakeoverState::disconnected(), "Not connected", KeypadChipDot::hairStrong, P::takeOver, false, false, false},
        {TakeoverState::released(), "Not driven by Vazadar", KeypadChipDot::hairStrong, P::takeOver, true, false, false},
        {TakeoverState::seizing(), "Taking over", KeypadChipDot::gold, P::release, true, false, false},
        {TakeoverState::seized(), "In control", KeypadChipDot::positive, P::release, true, true, true},
        {TakeoverState::error("busy"), "Takeover failed", KeypadChipDot::terra, P::takeOver, true, false, false},
    };
    for (const auto& c : cases) {
        const auto state = KeypadCardState::of(c.state, std::nullopt);
        EXPECT_EQ(state.chip, c.chip);
        EXPECT_EQ(state.dot, c.dot) << c.chip;
        EXPECT_EQ(state.primary, c.primary) << c.chip;
        EXPECT_EQ(state.primaryEnabled, c.primaryEnabled) << c.chip;
        EXPECT_EQ(state.identifyEnabled, c.identifyEnabled) << c.chip;
        EXPECT_EQ(state.explanationShown, c.explanation) << c.chip;
        EXPECT_EQ(state.title, "MX Creative Keypad");
    }
    EXPECT_EQ(KeypadCardState::of(TakeoverState::seized(), "MX Creative Keypad (2)").title, "MX Creative Keypad (2)");
    EXPECT_EQ(KeypadCardState::primaryTitle(P::takeOver), "Take over keypad");
    EXPECT_EQ(KeypadCardState::primaryTitle(P::release), "Release keypad");
}

TEST(KeypadCardState, CountsLineAndCaption) {
    EXPECT_EQ(KeypadCardState::countsLine(0, 0), "0 sessions \u00B7 0 waiting");
    EXPECT_EQ(KeypadCardState::countsLine(1, 0), "1 session \u00B7 0 waiting");
    EXPECT_EQ(KeypadCardState::countsLine(3, 1), "3 sessions \u00B7 1 waiting");
    EXPECT_EQ(KeypadCardState::countsLine(1000, 12), "1000 sessions \u00B7 12 waiting");
    EXPECT_EQ(KeypadCardState::caption(true), "Live, as on your keypad");
    EXPECT_EQ(KeypadCardState::caption(false), "Session keys off");
}

}  // namespace
}  // namespace vazadar
