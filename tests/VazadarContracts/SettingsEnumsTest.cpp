#include <gtest/gtest.h>

#include "VazadarContracts/Settings/ColourKeysBy.hpp"
#include "VazadarContracts/Pad/KeyGlyphStyle.hpp"
#include "VazadarContracts/Settings/LockedMode.hpp"
#include "VazadarContracts/Settings/MenuBarWaiting.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

TEST(SettingsEnumsTest, RawValuesAndStrictDecoding) {
    EXPECT_EQ(toString(KeyGlyphStyle::appIcons), "app-icons");
    EXPECT_EQ(fromString<MenuBarWaiting>("dot-and-count"), MenuBarWaiting::dotAndCount);
    EXPECT_EQ(fromString<MenuBarWaiting>("dotAndCount"), std::nullopt);
    EXPECT_EQ(fromString<TypefacePreset>("atkinson-hyperlegible-next"), TypefacePreset::atkinsonHyperlegibleNext);
    EXPECT_EQ(lockedModeAllCases.size(), 3u);

    EXPECT_EQ(decodeJSON<LockedMode>("\"orbs\""), LockedMode::orbs);
    EXPECT_EQ(decodeJSON<ReorderOn>("\"all\""), ReorderOn::all);
    EXPECT_EQ(decodeJSON<ColourKeysBy>("\"state\""), ColourKeysBy::state);
    for (const char* bad : {"\"Orbs\"", "\"\"", "1", "null"}) {
        EXPECT_FALSE(decodeJSON<LockedMode>(bad).has_value()) << bad;
        EXPECT_FALSE(decodeJSON<TopicGrouping>(bad).has_value()) << bad;
    }
    auto wrong = decodeJSON<TopicOrderPolicy>("\"waitingfirst\"");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_EQ(*encodeJSON(toJSON(TopicOrderPolicy::waitingFirst)), "\"waitingFirst\"");
}

TEST(SettingsEnumsTest, TopicTitles) {
    std::vector<std::string> titles;
    for (auto g : allTopicGroupings()) titles.push_back(title(g));
    EXPECT_EQ(titles, (std::vector<std::string>{"None", "Agent", "Project", "Host"}));
    EXPECT_EQ(title(TopicOrderPolicy::waitingFirst), "Waiting first");
}
