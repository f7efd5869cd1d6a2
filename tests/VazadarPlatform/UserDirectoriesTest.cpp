#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/Files/UserDirectories.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(UserDirectoriesTest, PicturesFolder) {
    struct Case {
        std::string name;
        std::optional<std::string> variable;
        std::optional<std::string> userDirs;  // contents of user-dirs.dirs
        std::string expected;                 // "~" is the home folder
    };
    std::vector<Case> cases{
        {"nothing configured", std::nullopt, std::nullopt, "~/Pictures"},
        {"variable wins", "/srv/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/pics"},
        {"relative variable is ignored", "pics", std::nullopt, "~/Pictures"},
        {"user dirs under home", std::nullopt, "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "~/Bilder"},
        {"user dirs absolute", std::nullopt, "XDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
        {"unquoted line is ignored", std::nullopt, "XDG_PICTURES_DIR=$HOME/Bilder\n", "~/Pictures"},
        {"relative value is ignored", std::nullopt, "XDG_PICTURES_DIR=\"Bilder\"\n", "~/Pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder home;
        testing::ScopedEnvironment environment("HOME", home.string());
        environment.unset("XDG_CONFIG_HOME");
        if (c.variable) {
            environment.set("XDG_PICTURES_DIR", *c.variable);
        } else {
            environment.unset("XDG_PICTURES_DIR");
        }
        if (c.userDirs) testing::writeFile(home / ".config" / "user-dirs.dirs", *c.userDirs);
        std::string expected = c.expected;
        if (expected.starts_with("~")) expected = home.string() + expected.substr(1);
        EXPECT_EQ(UserDirectories::pictures(), std::filesystem::path(expected));
    }
}

TEST(CivilTimeTest, LocalZoneComesFromTheSystem) {
    testing::ScopedEnvironment environment("TZ", "UTC-2");  // POSIX sign: two hours east
    ::tzset();
    auto civil = CivilTime::of(Date::fromUnix(0), TimeZone::current());
    environment.unset("TZ");
    ::tzset();
    EXPECT_EQ(civil.hour, 2);
    EXPECT_EQ(civil.utcOffsetSeconds, 7200);
    EXPECT_EQ(civil.internetDateTime(), "1970-01-01T02:00:00+02:00");
}

TEST(CivilTimeTest, InternetDateTimesParseBackToTheirMoment) {
    const Date moment = Date::fromUnix(1738315800);  // 2025-01-31T09:30:00Z
    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    const Case cases[] = {
        {"2025-01-31T09:30:00Z", moment},
        {"2025-01-31T10:30:00+01:00", moment},
        {"2025-01-31T04:00:00-05:30", moment},
        {"1999-12-31T23:59:59Z", Date::fromUnix(946684799)},
        {"2025-02-30T09:30:00Z", std::nullopt},
        {"2025-01-31T24:00:00Z", std::nullopt},
        {"2025-01-31 09:30:00Z", std::nullopt},
        {"2025-01-31T09:30:00", std::nullopt},
        {"2025-01-31T09:30:00.5Z", std::nullopt},
        {"2025-01-31T09:30:00+0100", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CivilTime::parseInternetDateTime(c.text), c.date) << c.text;
    EXPECT_EQ(CivilTime::parseInternetDateTime(CivilTime::of(moment, TimeZone::utc()).internetDateTime()), moment);
}

}  // namespace
}  // namespace vazadar
