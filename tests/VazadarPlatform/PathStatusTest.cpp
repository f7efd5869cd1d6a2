#include "VazadarPlatform/Files/PathStatus.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Kind = PathStatus::Kind;

TEST(PathStatus, TellsKindOwnerAndPermissionsOfPathsDescriptorsAndEntries) {
    testing::TempFolder temp("vz-pathstatus");
    const fs::path& dir = temp.path();
    testing::writeFile(dir / "tool", "#!/bin/sh\n");
    fs::permissions(dir / "tool", fs::perms(0750));
    testing::writeFile(dir / "data", "x");
    fs::permissions(dir / "data", fs::perms(0640));
    fs::create_symlink(dir / "tool", dir / "link");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    auto tool = PathStatus::of(dir / "tool", false);
    ASSERT_TRUE(tool);
    EXPECT_EQ(*tool, (PathStatus{Kind::regular, static_cast<uint32_t>(::geteuid()), 0750}));
    EXPECT_EQ(PathStatus::of(dir / "link", false)->kind, Kind::link);
    EXPECT_EQ(PathStatus::of(dir / "link", true), tool);
    EXPECT_EQ(PathStatus::of(dir / "fifo", false)->kind, Kind::other);
    EXPECT_EQ(PathStatus::of(dir / "missing", false).error(), ENOENT);

    auto folder = openFolder(dir, false);
    ASSERT_TRUE(folder);
    EXPECT_EQ(PathStatus::ofDescriptor(folder->get())->kind, Kind::directory);
    EXPECT_EQ(PathStatus::ofEntry(folder->get(), "link")->kind, Kind::link);
    EXPECT_EQ(PathStatus::ofEntry(folder->get(), "data")->permissions, 0640u);

    EXPECT_TRUE(isExecutableFile(dir / "tool"));
    EXPECT_TRUE(isExecutableFile(dir / "link"));
    EXPECT_FALSE(isExecutableFile(dir / "data"));
    EXPECT_FALSE(isExecutableFile(dir));
}

}  // namespace
}  // namespace vazadar
