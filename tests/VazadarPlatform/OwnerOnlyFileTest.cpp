#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

class OwnerOnlyFileTest : public ::testing::Test {
protected:
    testing::TempFolder temp{"vz-owner-only"};
    const fs::path dir = temp.path();
};

TEST_F(OwnerOnlyFileTest, CreatesPrivateFilesEmptiedAndRefusesLinks) {
    const auto path = dir / "trace.log";
    testing::writeFile(path, "an earlier run");
    auto file = OwnerOnlyFile::create(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(file->write("one\n"));
    EXPECT_TRUE(file->write("two\n"));
    EXPECT_EQ(readFile(path), "one\ntwo\n");

    const auto fresh = dir / "fresh.log";
    ASSERT_TRUE(OwnerOnlyFile::create(fresh));
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const auto link = dir / "link.log";
    fs::create_symlink(path, link);
    EXPECT_FALSE(OwnerOnlyFile::create(link));
    EXPECT_EQ(readFile(path), "one\ntwo\n");
}

TEST_F(OwnerOnlyFileTest, MakesNestedFoldersOwnerOnlyAndRefusesALink) {
    const auto nested = dir / "a" / "b";
    ASSERT_TRUE(OwnerOnlyFile::makeFolder(nested));
    EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);

    fs::permissions(nested, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(OwnerOnlyFile::makeFolder(nested));
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);

    const auto link = dir / "folder-link";
    fs::create_directory_symlink(nested, link);
    EXPECT_FALSE(OwnerOnlyFile::makeFolder(link));
}

}  // namespace
}  // namespace vazadar
