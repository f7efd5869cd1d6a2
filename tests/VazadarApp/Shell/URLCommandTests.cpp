#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/URLCommand.hpp"

using namespace vazadar;

TEST(URLCommand, SplitsHostAndPathIntoCommandAndArgument) {
    const std::vector<std::pair<std::string, URLCommand>> cases = {
        {"vazadar://settings/check-setup", {"settings", "check-setup"}},
        {"vazadar:settings/check-setup", {"settings", "check-setup"}},
        {"VAZADAR://Settings/Check-Setup", {"settings", "check-setup"}},
        {"vazadar://on", {"on", ""}},
        {"vazadar:///toggle", {"toggle", ""}},
        {"vazadar://settings//keypad/", {"settings", "keypad"}},
        {"vazadar:a/b/c", {"a", "b/c"}},
        {"vazadar://host/A/B", {"host", "a/b"}},
        {"vazadar:", {"", ""}},
        {"vazadar://", {"", ""}},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(URLCommand::of(url), expected) << url;
}

TEST(URLCommand, OnlyOurSchemeInAnyCase) {
    EXPECT_TRUE(URLCommand::isOwnScheme("vazadar://on"));
    EXPECT_TRUE(URLCommand::isOwnScheme("VaZaDaR:menu"));
    EXPECT_FALSE(URLCommand::isOwnScheme("https://vazadar.example/on"));
    EXPECT_FALSE(URLCommand::isOwnScheme("vazadar"));
    EXPECT_FALSE(URLCommand::isOwnScheme("/vazadar://on"));
    EXPECT_FALSE(URLCommand::isOwnScheme(""));
    EXPECT_FALSE(URLCommand::isOwnScheme("vazadarx://on"));
}
