#include <gtest/gtest.h>

#include "VazadarContracts/Palette/StateColours.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

TEST(StateColoursTest, ParseHexGrammar) {
    struct Case {
        const char* text;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"#22C55E", 0x22C55E}, {"#22c55e", 0x22C55E}, {"#000000", 0u},      {"#FFFFFF", 0xFFFFFFu},
        {"22C55E", {}},        {"#22C55E ", {}},      {" #22C55E", {}},     {"#22C55", {}},
        {"#22C55EFF", {}},     {"#GG0000", {}},       {"#fff", {}},         {"0x22C55E", {}},
        {"", {}},              {"#12345g", {}},       {"#\xC3\xA9" "0000", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(StateColours::parseHex(c.text), c.expected) << c.text;
}

TEST(StateColoursTest, HexStringIsLowerCaseLow24Bits) {
    EXPECT_EQ(StateColours::hexString(0x22C55E), "#22c55e");
    EXPECT_EQ(StateColours::hexString(0), "#000000");
    EXPECT_EQ(StateColours::hexString(0xFF0A0B0C), "#0a0b0c");
}

TEST(StateColoursTest, ReadsEachStateOnItsOwn) {
    JSON dict = {{"done", "#000000"}, {"waiting", 5}, {"working", "#eab30"}, {"extra", "#123456"}};
    StateColours c = StateColours::fromDictionary(&dict);
    EXPECT_EQ(c.done, 0x000000u);
    EXPECT_EQ(c.working, 0xEAB308u);
    EXPECT_EQ(c.waiting, 0xEF4444u);
    EXPECT_EQ(c.idle, 0x6B7280u);

    EXPECT_EQ(StateColours::fromDictionary(nullptr), StateColours::defaults());
    JSON empty = JSON::object();
    EXPECT_EQ(StateColours::fromDictionary(&empty), StateColours::defaults());
    JSON notObject = "#000000";
    EXPECT_EQ(StateColours::fromDictionary(&notObject), StateColours::defaults());
}

TEST(StateColoursTest, DictionaryRoundTrip) {
    JSON dict = StateColours::defaults().dictionaryRepresentation();
    EXPECT_EQ(dict, (JSON{{"done", "#22c55e"}, {"working", "#eab308"}, {"waiting", "#ef4444"}, {"idle", "#6b7280"}}));
    EXPECT_EQ(StateColours::fromDictionary(&dict), StateColours::defaults());

    StateColours custom{0x010203, 0xA0B0C0, 0xFFFFFF, 0};
    JSON customDict = custom.dictionaryRepresentation();
    EXPECT_EQ(StateColours::fromDictionary(&customDict), custom);
}

TEST(StateColoursTest, ColourByNameAndStateNames) {
    StateColours c{1, 2, 3, 4};
    std::vector<uint32_t> byName;
    for (auto name : StateColours::stateNames()) byName.push_back(*c.colour(name));
    EXPECT_EQ(byName, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(c.colour("Done"), std::nullopt);
}

TEST(StateColoursTest, EqualityAndHashCoverEveryField) {
    const StateColours base{1, 2, 3, 4};
    const StateColours variants[] = {{9, 2, 3, 4}, {1, 9, 3, 4}, {1, 2, 9, 4}, {1, 2, 3, 9}};
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(std::hash<StateColours>{}(v), std::hash<StateColours>{}(base));
    }
    EXPECT_EQ(std::hash<StateColours>{}(StateColours{1, 2, 3, 4}), std::hash<StateColours>{}(base));
}
