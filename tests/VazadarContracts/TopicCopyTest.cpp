#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;

namespace {

class TopicCopyTest : public ::testing::Test {
protected:
    TempHome home;
    void SetUp() override {
        home.setVar("VAZADAR_RESOURCES_DIR", (home.root() / "resources").string());
        home.setVar("LANGUAGE", "de_DE");
        home.unsetVar("LC_ALL");
        home.unsetVar("LC_MESSAGES");
        home.unsetVar("LANG");
    }
    void writeTable(const std::string& language, const JSON& table) {
        vazadar::testing::writeFile(home.root() / "resources" / "strings" / language / "Topics.json", table.dump());
    }
};

}  // namespace

TEST_F(TopicCopyTest, FallsBackToBuiltInEnglishAndToTheKey) {
    EXPECT_EQ(TopicCopy::localized("topics.back"), "Back");
    EXPECT_EQ(TopicCopy::localized("topics.unknown"), "topics.unknown");
    EXPECT_EQ(TopicCopy::fallbacks().size(), 29u);
}

TEST_F(TopicCopyTest, CountsAreCappedAt99Plus) {
    const std::pair<int64_t, std::string> cases[] = {
        {0, "0 waiting"}, {99, "99 waiting"}, {100, "99+ waiting"}, {12345, "99+ waiting"}, {-3, "-3 waiting"},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(TopicCopy::localized("topics.waiting", count), text);
}

TEST_F(TopicCopyTest, TranslationsFromTheShippedTable) {
    writeTable("de", JSON{{"topics.waiting", "{n} wartend, noch {n}"}, {"topics.overflow", "100+"}, {"topics.back", 7}});
    EXPECT_EQ(TopicCopy::localized("topics.waiting", 4), "4 wartend, noch 4");
    EXPECT_EQ(TopicCopy::localized("topics.waiting", 200), "100+ wartend, noch 100+");
    // A key missing from the table, or not a string there, keeps the English text.
    EXPECT_EQ(TopicCopy::localized("topics.back"), "Back");
    EXPECT_EQ(TopicCopy::localized("topics.next"), "Next topics");
}

TEST_F(TopicCopyTest, NamedValuesFillOnlyTheirPlaceholders) {
    EXPECT_EQ(TopicCopy::localized("topics.accessibility", {{"topic", "Codex"}}), "Codex, {w} waiting, {b} working");
    EXPECT_EQ(TopicCopy::localized("topics.accessibility", {{"topic", "A"}, {"w", "1"}, {"b", "2"}, {"x", "y"}}),
              "A, 1 waiting, 2 working");
    EXPECT_EQ(TopicCopy::localized("topics.destination", {{"Topic", "X"}}), "in {topic}");
}

TEST_F(TopicCopyTest, ShippedEnglishTableMatchesTheBuiltInTexts) {
    const std::string text = vazadar::testing::readFile(vazadar::testing::sourceDir() / "resources/strings/en/Topics.json");
    auto shipped = decodeJSON<std::map<std::string, std::string>>(text);
    ASSERT_TRUE(shipped.has_value());
    std::map<std::string, std::string> builtIn(TopicCopy::fallbacks().begin(), TopicCopy::fallbacks().end());
    EXPECT_EQ(*shipped, builtIn);
}
