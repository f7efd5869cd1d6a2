#include <gtest/gtest.h>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

TEST(KeypadThemeTest, RawValuesRoundTrip) {
    const KeypadTheme all[] = {KeypadTheme::frosted, KeypadTheme::bit, KeypadTheme::dew,
                               KeypadTheme::ember,   KeypadTheme::neko, KeypadTheme::puff};
    const char* raws[] = {"frosted", "bit", "dew", "ember", "neko", "puff"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(toString(all[i]), raws[i]);
        EXPECT_EQ(fromString<KeypadTheme>(raws[i]), all[i]);
        EXPECT_EQ(*encodeJSON(toJSON(all[i])), std::string("\"") + raws[i] + "\"");
    }
    EXPECT_EQ(fromString<KeypadTheme>("Frosted"), std::nullopt);
    EXPECT_EQ(fromString<KeypadTheme>("mochi"), std::nullopt);
    EXPECT_EQ(keypadThemeFromStoredValue("mochi"), KeypadTheme::neko);
    EXPECT_EQ(keypadThemeFromStoredValue("Neko"), std::nullopt);
}

TEST(KeypadThemeTest, DecodingIsLenient) {
    struct Case {
        const char* json;
        KeypadTheme expected;
    };
    const Case cases[] = {
        {"\"mochi\"", KeypadTheme::neko}, {"\"dew\"", KeypadTheme::dew},     {"\"Frosted\"", KeypadTheme::frosted},
        {"3", KeypadTheme::frosted},      {"true", KeypadTheme::frosted},    {"{}", KeypadTheme::frosted},
        {"\"puff\"", KeypadTheme::puff},  {"\"\"", KeypadTheme::frosted},
    };
    for (const auto& c : cases) {
        auto v = decodeJSON<KeypadTheme>(c.json);
        ASSERT_TRUE(v.has_value()) << c.json;
        EXPECT_EQ(*v, c.expected) << c.json;
    }
    // Inside an object too.
    auto m = decodeJSON<std::map<std::string, KeypadTheme>>(R"({"a":"mochi","b":7})");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->at("a"), KeypadTheme::neko);
    EXPECT_EQ(m->at("b"), KeypadTheme::frosted);
}

TEST(KeypadThemeTest, CharacterThemes) {
    EXPECT_FALSE(isCharacter(KeypadTheme::frosted));
    EXPECT_EQ(characterName(KeypadTheme::frosted), std::nullopt);
    EXPECT_EQ(characterName(KeypadTheme::neko), "neko");
    std::vector<KeypadTheme> chars(characterThemes().begin(), characterThemes().end());
    EXPECT_EQ(chars, (std::vector<KeypadTheme>{KeypadTheme::bit, KeypadTheme::dew, KeypadTheme::ember, KeypadTheme::neko,
                                               KeypadTheme::puff}));
    for (auto t : chars) EXPECT_TRUE(isCharacter(t));
    EXPECT_EQ(displayName(KeypadTheme::frosted), "Frosted");
    EXPECT_EQ(displayName(KeypadTheme::puff), "Puff");
}
