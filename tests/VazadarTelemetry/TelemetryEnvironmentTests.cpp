#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/ScopedEnvironment.hpp"

using namespace vazadar;
using vazadar::testing::ScopedEnvironment;
using vazadar::testing::telemetryEnvironment;

TEST(TelemetryEnvironment, IsValidNeedsEveryFieldInItsForm) {
    struct Case {
        std::string field;
        std::string value;
        bool valid;
    };
    const Case cases[] = {
        {"appVersion", "1.2.3", true},
        {"appVersion", "1.2.3-beta.4", true},
        {"appVersion", "10.20.30-" + std::string(16, 'a'), true},
        {"appVersion", "1.2.3-" + std::string(17, 'a'), false},
        {"appVersion", "1.2", false},
        {"appVersion", "1.2.3-Beta", false},
        {"appVersion", "1.2.3-", false},
        {"appVersion", "dev", false},
        {"appVersion", "1.2.3\n", false},
        {"osVersion", "14.10", true},
        {"osVersion", "12.0", true},
        {"osVersion", "9.7", false},
        {"osVersion", "14.100", false},
        {"osVersion", "12", false},
        {"osVersion", "", false},
        {"arch", "arm64", true},
        {"arch", "x86_64", true},
        {"arch", "arm64e", false},
        {"arch", "aarch64", false},
        {"arch", "ARM64", false},
        {"lang", "en", true},
        {"lang", "fil", true},
        {"lang", "und", true},
        {"lang", "e", false},
        {"lang", "engl", false},
        {"lang", "EN", false},
        {"lang", "en\n", false},
        // The build is never checked.
        {"build", "not a number", true},
    };
    for (const auto& c : cases) {
        TelemetryEnvironment e = telemetryEnvironment();
        if (c.field == "appVersion") e.appVersion = c.value;
        if (c.field == "osVersion") e.osVersion = c.value;
        if (c.field == "arch") e.arch = c.value;
        if (c.field == "lang") e.lang = c.value;
        if (c.field == "build") e.build = c.value;
        EXPECT_EQ(e.isValid(), c.valid) << c.field << " = \"" << c.value << "\"";
    }
}

TEST(TelemetryEnvironment, DeveloperRuleLooksAtTheModeTheFlagAndTheBuildNumber) {
    struct Case {
        std::string build;
        std::optional<bool> developerBuild;
        bool developerMode;
        bool developer;
    };
    const Case cases[] = {
        {"1234", false, false, false},
        {"1234", std::nullopt, false, false},
        {"12345678", false, false, false},
        {"1234", false, true, true},
        {"1234", true, false, true},
        {"12.3", false, false, true},
        {"dev", false, false, true},
        {"123456789", false, false, true},
        {"", false, false, true},
        {"12\n", false, false, true},
    };
    for (const auto& c : cases) {
        TelemetryEnvironment e = telemetryEnvironment();
        e.build = c.build;
        e.developerBuild = c.developerBuild;
        EXPECT_EQ(e.isDeveloper(c.developerMode), c.developer) << "build \"" << c.build << "\", mode " << c.developerMode;
    }
}

TEST(TelemetryEnvironment, OperatingSystemVersionIsMajorDotMinor) {
    struct Case {
        std::string osRelease;
        std::optional<std::string> debianVersion;
        std::string expected;
    };
    const Case cases[] = {
        // Debian's os-release names only the major version; debian_version has the point release.
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", "12.5\n", "12.5"},
        {"ID=debian\nVERSION_ID=\"12\"\n", "12.10", "12.10"},
        {"ID=debian\nVERSION_ID=\"12\"\n", std::nullopt, "12.0"},
        // Testing and unstable say "trixie/sid": the os-release version stands.
        {"ID=debian\nVERSION_ID=\"13\"\n", "trixie/sid\n", "13.0"},
        {"ID=debian\n", "trixie/sid\n", ""},
        // Other distributions: os-release alone, in plain decimal.
        {"NAME=\"Ubuntu\"\nID=ubuntu\nID_LIKE=debian\nVERSION_ID=\"22.04\"\n", "bookworm/sid\n", "22.4"},
        {"ID=fedora\nVERSION_ID=40\n", std::nullopt, "40.0"},
        {"ID=alpine\nVERSION_ID=3.19.1\n", std::nullopt, "3.19"},
        {"ID='opensuse-leap'\nVERSION_ID='15.6'\r\n", std::nullopt, "15.6"},
        {"ID=arch\nBUILD_ID=rolling\n", std::nullopt, ""},
        {"ID=x\nVERSION_ID=\"rolling\"\n", std::nullopt, ""},
        {"ID=x\nMY_VERSION_ID=12\n", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> debian = c.debianVersion ? std::optional<std::string_view>(*c.debianVersion) : std::nullopt;
        EXPECT_EQ(TelemetryEnvironment::operatingSystemVersion(c.osRelease, debian), c.expected) << c.osRelease;
    }
}

TEST(TelemetryEnvironment, LanguageComesFromTheFirstSetLocaleVariable) {
    struct Case {
        std::optional<std::string> language, lcAll, lcMessages, lang;
        std::string expected;
    };
    const Case cases[] = {
        {"pt_BR:en_GB", "de_DE.UTF-8", std::nullopt, "fr_FR.UTF-8", "pt"},
        {std::nullopt, "de_DE.UTF-8", "it_IT", "fr_FR.UTF-8", "de"},
        {"", "", "it_IT@euro", "fr_FR.UTF-8", "it"},
        {std::nullopt, std::nullopt, std::nullopt, "zh_CN.UTF-8", "zh"},
        {":ja", std::nullopt, std::nullopt, "fil_PH", "fil"},
        {std::nullopt, std::nullopt, std::nullopt, "EN_us", "en"},
        {std::nullopt, std::nullopt, std::nullopt, "C.UTF-8", "und"},
        {std::nullopt, std::nullopt, std::nullopt, "POSIX", "und"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "und"},
        {std::nullopt, std::nullopt, std::nullopt, "x1_YZ", "und"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        auto apply = [&](const char* name, const std::optional<std::string>& value) {
            if (value) env.set(name, *value);
            else env.unset(name);
        };
        apply("LANGUAGE", c.language);
        apply("LC_ALL", c.lcAll);
        apply("LC_MESSAGES", c.lcMessages);
        apply("LANG", c.lang);
        EXPECT_EQ(TelemetryEnvironment::preferredLanguage(), c.expected) << c.expected;
    }
}

TEST(TelemetryEnvironment, CurrentKeepsTheCallersValuesAndDescribesThisSystem) {
    ScopedEnvironment env;
    env.set("LANGUAGE", "sv_SE");
    const auto e = TelemetryEnvironment::current("1.4.0", "dev", true);
    EXPECT_EQ(e.appVersion, "1.4.0");
    EXPECT_EQ(e.build, "dev");
    EXPECT_EQ(e.developerBuild, true);
    EXPECT_EQ(e.lang, "sv");
#if defined(__x86_64__)
    EXPECT_EQ(e.arch, "x86_64");
#elif defined(__aarch64__)
    EXPECT_EQ(e.arch, "arm64");
#endif
    // This machine (Debian 12 in CI) has a two-digit major version.
    EXPECT_TRUE(e.isValid()) << e.osVersion;
    EXPECT_TRUE(e.isDeveloper(false));
}
