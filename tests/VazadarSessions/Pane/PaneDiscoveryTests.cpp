#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Pane/PaneDiscovery.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;

TEST(PaneDiscovery, TokensAreSixtyFourLowerHexDigits) {
    auto a = PaneDiscovery::makeToken(), b = PaneDiscovery::makeToken();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 64u);
    EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*a, *b);
}

TEST(PaneDiscovery, PathsSitSideBySide) {
    EXPECT_EQ(PaneDiscovery::socketPath("/s/Vazadar"), "/s/Vazadar/pane.sock");
    EXPECT_EQ(PaneDiscovery::discoveryPath("/s/Vazadar"), std::filesystem::path("/s/Vazadar/pane-endpoint.json"));
}

TEST(PaneDiscovery, WritesCompactSortedDataIntoAPrivateFolder) {
    TempFolder temp("pd");
    const auto folder = temp / "support";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    const auto file = folder / "pane-endpoint.json";
    ASSERT_TRUE(PaneDiscovery::writeDiscoveryFile(file, "/a/b/pane.sock", "first", effectiveUserID()));
    ASSERT_TRUE(PaneDiscovery::writeDiscoveryFile(file, "/a/b/pane.sock", "second", effectiveUserID()));
    EXPECT_EQ(testing::readFile(file), R"({"path":"/a/b/pane.sock","token":"second","transport":"unix","v":1})");
    EXPECT_EQ(testing::permissionsOf(file), 0600u);
    EXPECT_EQ(testing::permissionsOf(folder), 0700u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left

    PaneDiscovery::removeDiscoveryFile(file, "first");
    EXPECT_TRUE(std::filesystem::exists(file));  // a foreign token stays
    PaneDiscovery::removeDiscoveryFile(file, "second");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PaneDiscovery, RefusesALinkAndAFolderOfAnotherUser) {
    TempFolder temp("pd");
    const auto file = temp / "pane-endpoint.json";
    testing::writeFile(temp / "elsewhere", "{}");
    std::filesystem::create_symlink(temp / "elsewhere", file);
    auto linked = PaneDiscovery::writeDiscoveryFile(file, "/p", "t", effectiveUserID());
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message, file.string() + " exists and is not a regular file");
    EXPECT_EQ(testing::readFile(temp / "elsewhere"), "{}");

    auto foreign = PaneDiscovery::writeDiscoveryFile(temp / "f" / "pane-endpoint.json", "/p", "t", effectiveUserID() + 1);
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().message, (temp / "f").string() + " is not a directory owned by this user");
}

TEST(PaneDiscovery, RemovalLeavesDamagedOrLinkedFilesAlone) {
    TempFolder temp("pd");
    const auto file = temp / "pane-endpoint.json";
    testing::writeFile(file, "not json");
    PaneDiscovery::removeDiscoveryFile(file, "t");
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
    testing::writeFile(temp / "real", R"({"token":"t"})");
    std::filesystem::create_symlink(temp / "real", file);
    PaneDiscovery::removeDiscoveryFile(file, "t");
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    PaneDiscovery::removeDiscoveryFile(temp / "missing.json", "t");
}

}  // namespace
}  // namespace vazadar
