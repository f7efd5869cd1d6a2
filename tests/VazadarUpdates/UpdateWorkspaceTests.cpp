#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

std::string refusal(const auto& result) {
    EXPECT_FALSE(result.has_value());
    return result ? std::string() : UpdateFailure::describeStatusFailure(result.error());
}

TEST(UpdateWorkspaceTest, RootMustBePrivateAndLinkFree) {
    testing::TempFolder folder("vz-workspace");
    const UpdateWorkspace workspace{folder / "Updates" / "Cache"};
    EXPECT_TRUE(workspace.cleanUp().has_value());
    EXPECT_FALSE(fs::exists(workspace.root));
    ASSERT_TRUE(workspace.prepare().has_value());
    EXPECT_EQ(testing::permissionsOf(workspace.root), 0700u);
    const std::string privateText = "Updater staging must be a private directory owned by this user";
    fs::permissions(workspace.root, fs::perms(0755));
    EXPECT_EQ(refusal(workspace.validateRoot()), privateText);
    fs::permissions(workspace.root, fs::perms(0700));
    fs::create_directory_symlink(folder / "Updates", folder / "Link");
    EXPECT_EQ(refusal(UpdateWorkspace{folder / "Link" / "Cache"}.validateRoot()), privateText);
}

TEST(UpdateWorkspaceTest, BudgetAndReserveArithmetic) {
    testing::TempFolder folder("vz-budget");
    const UpdateWorkspace workspace{folder / "Cache"};
    const int64_t half = UpdateWorkspace::standardBudget / 2;
    const int64_t reserve = UpdateWorkspace::standardReserve;
    EXPECT_EQ(refusal(workspace.prepareDownload(0, INT64_MAX / 4)), "Installer exceeds updater cache budget");
    EXPECT_EQ(refusal(workspace.prepareDownload(half + 1, INT64_MAX / 4)), "Installer exceeds updater cache budget");
    EXPECT_EQ(workspace.prepareDownload(half, INT64_MAX / 4), workspace.root / "update.tar.gz");
    EXPECT_TRUE(workspace.prepareDownload(1000, 2000 + reserve).has_value());
    EXPECT_EQ(refusal(workspace.prepareDownload(1000, 1999 + reserve)), "Not enough free space for update download and verified copy");
    // Anything cached counts against the budget; a subfolder does not.
    testing::writeFile(workspace.root / "other", "12345");
    fs::create_directory(workspace.root / "sub");
    EXPECT_EQ(workspace.usedBytes(), 5);
    EXPECT_EQ(refusal(workspace.prepareDownload(half, INT64_MAX / 4)), "Not enough free space for update download and verified copy");
    EXPECT_TRUE(workspace.reserveSpace(UpdateWorkspace::standardBudget - 5, INT64_MAX / 4).has_value());
    EXPECT_EQ(refusal(workspace.reserveSpace(UpdateWorkspace::standardBudget - 4, INT64_MAX / 4)),
              "Additional updater artifact exceeds cache budget or free space");
    EXPECT_EQ(refusal(workspace.reserveSpace(10, 9 + reserve)), "Additional updater artifact exceeds cache budget or free space");
    fs::create_symlink("/etc/passwd", workspace.root / "link");
    EXPECT_EQ(refusal(workspace.usedBytes()), "Unexpected link in updater cache");
}

TEST(UpdateWorkspaceTest, CleanUpKeepsWhatItDoesNotOwn) {
    testing::TempFolder folder("vz-clean");
    const UpdateWorkspace workspace{folder / "Cache"};
    ASSERT_TRUE(workspace.prepare().has_value());
    testing::writeFile(workspace.root / "update.tar.gz", "download");
    testing::writeFile(workspace.root / "status.envelope", "envelope");
    testing::writeFile(workspace.root / "launched-new", "x");
    testing::writeFile(workspace.root / "launched-old", "x");
    testing::writeFile(workspace.root / "released-old", "x");
    fs::last_write_time(workspace.root / "launched-old", fs::file_time_type::clock::now() - std::chrono::seconds(301));
    fs::last_write_time(workspace.root / "released-old", fs::file_time_type::clock::now() - std::chrono::seconds(3000));
    auto mount = workspace.makeMountPoint();
    ASSERT_TRUE(mount.has_value());
    EXPECT_EQ(testing::permissionsOf(*mount), 0700u);
    ASSERT_TRUE(workspace.cleanUp().has_value());
    for (const char* gone : {"update.tar.gz", "status.envelope", "launched-old"}) EXPECT_FALSE(fs::exists(workspace.root / gone)) << gone;
    EXPECT_FALSE(fs::exists(*mount));
    for (const char* kept : {"launched-new", "released-old"}) EXPECT_TRUE(fs::exists(workspace.root / kept)) << kept;
    EXPECT_EQ(refusal(workspace.removeDownload(folder / "elsewhere")), "Refusing to remove a file outside the updater cache");
}

TEST(UpdateWorkspaceTest, ExpandedSizeRefusesLinksAndLimits) {
    testing::TempFolder folder("vz-expanded");
    testing::writeFile(folder / "app" / "bin" / "x", std::string(100, 'x'));
    testing::writeFile(folder / "app" / "y", std::string(20, 'y'));
    EXPECT_EQ(UpdateWorkspace::expandedSize(folder / "app", 1000), 120);
    EXPECT_EQ(refusal(UpdateWorkspace::expandedSize(folder / "app", 119)), "Expanded app exceeds update staging limit");
    fs::create_directory_symlink(folder / "app", folder / "applink");
    EXPECT_EQ(refusal(UpdateWorkspace::expandedSize(folder / "applink", 1000)), "Candidate escapes its bundle");
    fs::create_symlink("y", folder / "app" / "z");
    EXPECT_EQ(refusal(UpdateWorkspace::expandedSize(folder / "app", 1000)),
              "Only regular files and directories are allowed inside replacement bundles");
}

}  // namespace
}  // namespace vazadar
