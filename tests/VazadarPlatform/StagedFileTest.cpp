#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "VazadarPlatform/Files/StagedFile.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(StagedFile, CommitReplacesTheTargetAndAnUncommittedFileGoes) {
    TempFolder root{"vzsf"};
    const fs::path target = root / "config.json";
    writeFile(target, "old", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    {
        auto staged = StagedFile::create(target, "new");
        ASSERT_TRUE(staged);
        EXPECT_TRUE(std::regex_match(staged->path().filename().string(),
                                     std::regex(R"(\.config\.json\.[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\.tmp)")));
        EXPECT_EQ(permissionsOf(staged->path()), 0600u);
        EXPECT_EQ(readFile(target), "old");
        ASSERT_TRUE(staged->commit());
        EXPECT_FALSE(staged->commit());
    }
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(permissionsOf(target), 0600u);
    {
        auto first = StagedFile::create(target, "a");
        auto second = StagedFile::create(target, "b");
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->path(), second->path());
        second->discard();
    }
    EXPECT_EQ(names(root.path()), std::vector<std::string>{"config.json"});
    EXPECT_EQ(StagedFile::create(root / "missing/config.json", "x").error(), ENOENT);
    ASSERT_TRUE(removeFileSyncingFolder(target));
    EXPECT_EQ(removeFileSyncingFolder(target).error(), ENOENT);
}
