#include <gtest/gtest.h>

#include "VazadarPlatform/System/LocalizedStrings.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;

TEST(LocalizedStringsTest, PreferredLanguagesFromTheEnvironment) {
    TempHome home;
    home.unsetVar("LC_ALL");
    home.unsetVar("LC_MESSAGES");
    home.setVar("LANGUAGE", "pt_BR:fr");
    home.setVar("LANG", "de_DE.UTF-8");
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"pt_BR", "pt", "fr", "de_DE", "de", "en"}));
    home.unsetVar("LANGUAGE");
    home.setVar("LANG", "C.UTF-8");
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"en"}));
    home.setVar("LANG", "../../etc");
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"en"}));
}

TEST(LocalizedStringsTest, FirstLanguageWithTheKeyWins) {
    TempHome home;
    home.setVar("VAZADAR_RESOURCES_DIR", home.root().string());
    home.setVar("LANGUAGE", "fr");
    vazadar::testing::writeFile(home.root() / "strings" / "fr" / "T.json", R"({"a": "fr-a"})");
    vazadar::testing::writeFile(home.root() / "strings" / "en" / "T.json", R"({"a": "en-a", "b": "en-b"})");
    EXPECT_EQ(localizedString("T", "a", "fallback"), "fr-a");
    EXPECT_EQ(localizedString("T", "b", "fallback"), "en-b");
    EXPECT_EQ(localizedString("T", "c", "fallback"), "fallback");
    EXPECT_EQ(localizedString("Missing", "a", "fallback"), "fallback");
}
