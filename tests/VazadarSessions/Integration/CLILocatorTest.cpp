#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarSessions/Integration/CLILocator.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

TEST(CLIVersion, ParsesAndOrders) {
    struct Case {
        const char* text;
        std::optional<std::string> parsed;
    } cases[] = {
        {"2.0.14", "2.0.14"}, {"1.2", "1.2"}, {"2.0.14 (Claude Code)", "2.0.14"}, {"  3.1  x", "3.1"},
        {"1", std::nullopt},  {"1..2", std::nullopt}, {"1.2a", std::nullopt}, {"v1.2", std::nullopt},
        {"1.-2", std::nullopt}, {"2.0.14\n", std::nullopt}, {"", std::nullopt}, {"+1.2", "1.2"},
    };
    for (const auto& c : cases) {
        auto v = CLIVersion::parse(c.text);
        EXPECT_EQ(v ? std::optional(v->description()) : std::nullopt, c.parsed) << c.text;
    }
    EXPECT_EQ(*CLIVersion::parse("2.1"), *CLIVersion::parse("2.1.0"));
    EXPECT_GT(*CLIVersion::parse("2.1.1"), *CLIVersion::parse("2.1.0"));
    EXPECT_LT(*CLIVersion::parse("2.0.9"), *CLIVersion::parse("2.0.14"));
}

class CLILocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        locator.home = home;
        locator.systemCandidates = {home / "usr-local-bin/claude"};
    }
    static fs::path exe(const fs::path& p, bool executable = true) {
        vazadar::testing::writeFile(p, "#!/bin/sh\n", fs::perms(executable ? 0755 : 0644));
        return p;
    }
    vazadar::testing::TempFolder temp{"vz-cli"};
    const fs::path home = temp.path();
    CLILocator locator;
};

TEST_F(CLILocatorTest, PicksTheNewestVersionedCopyAndKeepsEarlierOnTies) {
    EXPECT_FALSE(locator.locate());
    auto sys = exe(home / "usr-local-bin/claude");
    EXPECT_EQ(locator.locate(), sys);

    auto v9 = exe(home / locator.versionedFolder / "2.0.9/claude");
    auto v14 = exe(home / locator.versionedFolder / "2.0.14/claude");
    exe(home / locator.versionedFolder / "2.0.99/claude", false);  // not executable: skipped
    fs::create_directories(home / locator.versionedFolder / "latest");
    auto c = locator.candidates();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].url, v14);
    EXPECT_EQ(c[1].url, v9);
    EXPECT_EQ(locator.locate(), v14);

    // A user-local link into a newer versioned folder wins; an equal version keeps the earlier.
    auto target = exe(home / "pkg/2.1.0/bin/claude");
    fs::create_directories(home / ".local/bin");
    fs::create_symlink(target, home / ".local/bin/claude");
    EXPECT_EQ(locator.locate(), home / ".local/bin/claude");
    auto v210 = exe(home / locator.versionedFolder / "2.1.0/claude");
    EXPECT_EQ(locator.locate(), v210);
}
