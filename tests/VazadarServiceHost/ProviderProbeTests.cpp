#include "VazadarServiceHost/Spawn/ProviderProbe.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using ProviderProbe::ExecutableStatus;
using ProviderProbe::GitVersion;
using testing::TempFolder;
using testing::writeFile;

TEST(ProviderProbe, ParsesEveryVersionForm) {
    const std::vector<std::pair<std::string, std::optional<GitVersion>>> cases{
        {"git version 2.39.5 (Apple Git-154)", GitVersion{2, 39, 5}},
        {"git version 2.45", GitVersion{2, 45, 0}},
        {"git version 2.45.0.windows.1", GitVersion{2, 45, 0}},
        {"git version abc", std::nullopt},
        {"version", std::nullopt},
        {"git version release-2.1", std::nullopt},
        {"git version 2.1rc1.3", GitVersion{2, 1, 3}},
        {"git version 2.39.5\n", GitVersion{2, 39, 5}},
        {"git  version   2.39.2 ", GitVersion{2, 39, 2}},
        {"git version\t2.39.2", std::nullopt},  // only spaces separate
        {"Version 2.1.0", std::nullopt},
        {"git version x version 3.4", GitVersion{3, 4, 0}},
        {"git version 99999999999999999999.1.2", GitVersion{1, 2, 0}},  // a piece out of range is skipped
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(GitVersion::parse(text), expected) << text;

    EXPECT_LT((GitVersion{2, 39, 5}), (GitVersion{2, 40, 0}));
    EXPECT_GT((GitVersion{2, 39, 5}), (GitVersion{2, 39, 4}));
    EXPECT_EQ((GitVersion{2, 39, 0}), GitVersion::parse("git version 2.39"));
}

TEST(ProviderProbe, ExecutableStatusOfProviderLayouts) {
    TempFolder temp{"vzpp"};
    // claude: a launcher link into a versioned install; codex: a script on the PATH.
    const fs::path version = temp / ".local" / "share" / "claude" / "versions" / "2.1.284";
    writeFile(version, "#!/bin/sh\n", fs::perms::owner_all);
    fs::create_directories(temp / ".local" / "bin");
    fs::create_symlink(version, temp / ".local" / "bin" / "claude");
    writeFile(temp / "npm" / "bin" / "codex", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(temp / "nowhere", temp / "dangling");

    const std::string claude = (temp / ".local" / "bin" / "claude").string();
    EXPECT_EQ(ExecutableStatus::probe(claude), (ExecutableStatus{claude, version.string(), true, true}));
    EXPECT_TRUE(ExecutableStatus::probe(claude).isUsable());
    const std::string codex = (temp / "npm" / "bin" / "codex").string();
    EXPECT_EQ(ExecutableStatus::probe(codex), (ExecutableStatus{codex, codex, true, false}));
    EXPECT_FALSE(ExecutableStatus::probe(codex).isUsable());
    const std::string folder = (temp / "npm").string();
    EXPECT_EQ(ExecutableStatus::probe(folder), (ExecutableStatus{folder, folder, false, false}));
    const std::string dangling = (temp / "dangling").string();
    EXPECT_EQ(ExecutableStatus::probe(dangling), (ExecutableStatus{dangling, std::nullopt, false, false}));

    using Availability = ProviderProbe::GitAvailability;
    fs::create_symlink(version, temp / "git");
    EXPECT_EQ(ProviderProbe::gitAvailability((temp / "git").string()), (Availability{Availability::Kind::ready, version.string()}));
    EXPECT_EQ(ProviderProbe::gitAvailability(codex), (Availability{Availability::Kind::missing, {}}));
    EXPECT_EQ(ProviderProbe::gitAvailability((temp / "missing-git").string()), (Availability{Availability::Kind::missing, {}}));
}

TEST(ProviderProbe, VersionOfAFakeGit) {
    TempFolder temp{"vzpp"};
    auto fakeGit = [&](const std::string& name, const std::string& body) {
        writeFile(temp / name, "#!/bin/sh\n" + body + "\n", fs::perms::owner_all);
        return (temp / name).string();
    };
    const std::string apple = fakeGit("apple", "env | grep -v '^PWD=' > " + (temp / "apple.env").string() + "\necho \"git version 2.39.5 (Apple Git-154)\"");
    auto version = ProviderProbe::gitVersion(apple, testing::neverTimesOut);
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, (GitVersion{2, 39, 5}));
    // Only PATH reaches it (the shell adds PWD itself).
    EXPECT_EQ(testing::readFile(temp / "apple.env"), "PATH=/usr/bin:/bin\n");

    auto failure = [](const auto& result) {
        return std::visit([](const auto& error) { return error.description(); }, result.error());
    };
    const std::vector<std::pair<std::string, std::string>> unusable{
        {"failing", "echo 'git version 2.40.0'; exit 1"},
        {"garbage", "echo 'not a version'"},
        {"silent", ""},
        {"huge", "head -c 5000 /dev/zero | tr '\\0' ' '; echo 'git version 2.40.0'"},
    };
    for (const auto& [name, body] : unusable) {
        const std::string path = fakeGit(name, body);
        auto result = ProviderProbe::gitVersion(path, testing::neverTimesOut);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(failure(result), "git --version did not produce a usable version at " + path) << name;
    }
    const std::string slow = fakeGit("slow", "echo $$ > " + (temp / "slow.pid").string() + "\nexec sleep 1000");
    auto timedOut = ProviderProbe::gitVersion(slow, 0.05);
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(failure(timedOut), "git --version did not produce a usable version at " + slow);

    auto missing = ProviderProbe::gitVersion((temp / "absent").string(), testing::neverTimesOut);
    ASSERT_FALSE(missing);
    EXPECT_EQ(failure(missing), "cannot spawn " + (temp / "absent").string() + ": No such file or directory");

    // The git that did not answer in time was ended and collected.
    const std::string slowPid = testing::readFile(temp / "slow.pid");
    EXPECT_FALSE(fs::exists("/proc/" + slowPid.substr(0, slowPid.size() - 1) + "/stat"));

    if (ProviderProbe::gitAvailability().kind == ProviderProbe::GitAvailability::Kind::ready) {
        auto real = ProviderProbe::gitVersion(ProviderProbe::systemGitPath, testing::neverTimesOut);
        ASSERT_TRUE(real);
        EXPECT_GE(real->major, 2);
    }
}

}  // namespace
}  // namespace vazadar
