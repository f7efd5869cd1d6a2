#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Diagnostics/SelfCheckDefaults.hpp"

namespace vazadar {
namespace {

TEST(SelfCheckDefaults, ASetValueHidesTheRegisteredOneUntilRemoved) {
    SelfCheckDefaults defaults;
    defaults.registerDefaults(JSON{{"keypadTheme", "frosted"}});
    defaults.set("keypadTheme", JSON("ember"));
    EXPECT_EQ(defaults.object("keypadTheme"), JSON("ember"));
    defaults.remove("keypadTheme");
    EXPECT_EQ(defaults.object("keypadTheme"), JSON("frosted"));
    defaults.set("keypadTheme", JSON("dew"));
    defaults.set("keypadTheme", std::nullopt);
    EXPECT_EQ(defaults.string("keypadTheme"), "frosted");
    defaults.registerDefaults(JSON{{"keypadTheme", "neko"}});
    EXPECT_EQ(defaults.string("keypadTheme"), "neko");
    EXPECT_FALSE(defaults.object("missing"));
    EXPECT_FALSE(defaults.store()->file());
}

TEST(SelfCheckDefaults, ConvertsBetweenTextAndNumbers) {
    struct Case {
        JSON stored;
        bool boolean;
        int64_t integer;
        double number;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {JSON("YES"), true, 0, 0, "YES"},
        {JSON("yes"), true, 0, 0, "yes"},
        {JSON("true"), true, 0, 0, "true"},
        {JSON("0"), false, 0, 0, "0"},
        {JSON("no"), false, 0, 0, "no"},
        {JSON("  42abc"), true, 42, 42, "  42abc"},
        {JSON("-007"), true, -7, -7, "-007"},
        {JSON("2.5"), true, 2, 2.5, "2.5"},
        {JSON(5), true, 5, 5, "5"},
        {JSON(0), false, 0, 0, "0"},
        {JSON(2.5), true, 2, 2.5, "2.5"},
        {JSON(true), true, 1, 1, "1"},
        {JSON::array({1}), false, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SelfCheckDefaults defaults;
        defaults.set("key", c.stored);
        EXPECT_EQ(defaults.boolean("key"), c.boolean) << c.stored.dump();
        EXPECT_EQ(defaults.integer("key"), c.integer) << c.stored.dump();
        EXPECT_EQ(defaults.number("key"), c.number) << c.stored.dump();
        EXPECT_EQ(defaults.string("key"), c.text) << c.stored.dump();
    }
    SelfCheckDefaults empty;
    EXPECT_FALSE(empty.boolean("key"));
    EXPECT_EQ(empty.integer("key"), 0);
    EXPECT_EQ(empty.string("key"), std::nullopt);
}

}  // namespace
}  // namespace vazadar
