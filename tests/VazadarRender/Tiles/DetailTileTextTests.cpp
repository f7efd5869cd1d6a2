#include "VazadarRender/Tiles/DetailTileText.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace vazadar {
namespace {

using Kind = DetailTileText::Kind;

DetailTileText sessionTile() {
    DetailTileText t(Kind::session);
    t.title = "Fix build";
    t.state = "Thinking";
    t.tool = "";
    t.timer = "1:15";
    t.lines = {"first", "second", "third"};
    return t;
}

TEST(DetailTileTextTest, FreshValuesCompareByKind) {
    EXPECT_EQ(DetailTileText(Kind::hub), DetailTileText(Kind::hub));
    EXPECT_NE(DetailTileText(Kind::hub), DetailTileText(Kind::other));
    const DetailTileText fresh(Kind::session);
    EXPECT_TRUE(fresh.uid.empty() && fresh.title.empty() && fresh.lines.empty());
    EXPECT_FALSE(fresh.agent.has_value());
    EXPECT_EQ(fresh.activity, SessionActivity::empty);
    EXPECT_FALSE(fresh.isRemote || fresh.focusHeader);
    EXPECT_EQ(fresh.allText(), "");
}

TEST(DetailTileTextTest, SpokenLabels) {
    struct Case {
        const char* name;
        std::function<DetailTileText()> make;
        const char* accessibility;
    };
    const Case cases[] = {
        {"timer only", [] { DetailTileText t(Kind::session); t.timer = "0:07"; return t; }, "0:07"},
        {"session with three lines", sessionTile, "Fix build, Thinking, 1:15, first, second"},
        {"hub with spoken text",
         [] {
             DetailTileText t(Kind::hub);
             t.title = "Hub";
             t.state = "2 waiting";
             t.hubAccessibility = "Hub, Quiet, none waiting";
             return t;
         },
         "Hub, Quiet, none waiting"},
        {"exit tile",
         [] {
             DetailTileText t(Kind::hub);
             t.hubAccessibility = "Hub, Quiet";
             t.exitLine = "Press to exit";
             return t;
         },
         "Hub, Quiet, Press to exit"},
    };
    for (const auto& c : cases) {
        auto t = c.make();
        EXPECT_EQ(t.accessibility(), c.accessibility) << c.name;
        EXPECT_EQ(t.spokenSummary(), c.accessibility) << c.name;
    }
}

TEST(DetailTileTextTest, AllTextKeepsTheNonEmptyTextsInFieldOrder) {
    DetailTileText provider(Kind::session);
    provider.provider = "Codex";
    EXPECT_EQ(provider.allText(), "Codex");
    auto t = sessionTile();
    t.provider = "Claude Code";
    t.exitLine = "Press to exit";
    EXPECT_EQ(t.allText(), "Fix build\nClaude Code\nThinking\n1:15\nfirst\nsecond\nthird\nPress to exit");
}

TEST(DetailTileTextTest, EveryFieldTakesPartInEqualityAndHash) {
    const DetailTileText base = sessionTile();
    const std::vector<std::function<void(DetailTileText&)>> changes = {
        [](auto& t) { t.kind = Kind::other; },       [](auto& t) { t.uid = "u"; },
        [](auto& t) { t.title = "x"; },              [](auto& t) { t.provider = "x"; },
        [](auto& t) { t.agent = AgentKind::codex; }, [](auto& t) { t.agent = AgentKind(""); },
        [](auto& t) { t.state = "x"; },              [](auto& t) { t.activity = SessionActivity::tool; },
        [](auto& t) { t.tool = "x"; },               [](auto& t) { t.timer = "x"; },
        [](auto& t) { t.lines.pop_back(); },         [](auto& t) { t.lines = {"first", "second", "third", ""}; },
        [](auto& t) { t.isRemote = true; },          [](auto& t) { t.focusHeader = true; },
        [](auto& t) { t.exitLine = "x"; },           [](auto& t) { t.hubAccessibility = "x"; },
    };
    std::unordered_set<size_t> hashes{std::hash<DetailTileText>{}(base)};
    for (size_t i = 0; i < changes.size(); ++i) {
        auto changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << i;
        EXPECT_TRUE(hashes.insert(std::hash<DetailTileText>{}(changed)).second) << i;
    }
    EXPECT_EQ(std::hash<DetailTileText>{}(sessionTile()), std::hash<DetailTileText>{}(base));
}

}  // namespace
}  // namespace vazadar
