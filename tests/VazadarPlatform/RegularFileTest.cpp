#include "VazadarPlatform/Files/RegularFile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

using Step = RegularFile::OpenError::Step;

class RegularFileTest : public ::testing::Test {
protected:
    testing::TempFolder temp{"vz-regularfile"};
    const fs::path dir = temp.path();
};

TEST_F(RegularFileTest, OpensOnlyRegularFilesAndFollowsLinksOnlyWhenAsked) {
    testing::writeFile(dir / "a", "hello");
    fs::create_symlink(dir / "a", dir / "link");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    auto file = RegularFile::open(dir / "a");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->revision(), FileRevision::read(dir / "a", false));
    EXPECT_EQ(file->owner(), static_cast<uint32_t>(::geteuid()));

    auto link = RegularFile::open(dir / "link");
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().step, Step::open);
    EXPECT_EQ(link.error().errnoValue, ELOOP);
    auto followed = RegularFile::open(dir / "link", true);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->revision(), file->revision());

    EXPECT_EQ(RegularFile::open(dir / "fifo").error().step, Step::notRegular);  // never blocks
    EXPECT_EQ(RegularFile::open(dir).error().step, Step::notRegular);
    EXPECT_EQ(RegularFile::open(dir / "missing").error().errnoValue, ENOENT);

    auto folder = openFolder(dir, false);
    ASSERT_TRUE(folder);
    EXPECT_EQ(RegularFile::openAt(folder->get(), "a")->read(1, 3), "ell");
    EXPECT_EQ(RegularFile::openAt(folder->get(), "link").error().errnoValue, ELOOP);
}

TEST_F(RegularFileTest, ReadAllRefusesMoreThanTheLimitEvenWhenTheFileGrowsAfterOpening) {
    testing::writeFile(dir / "a", "12345");
    auto file = RegularFile::open(dir / "a");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->readAll(5), "12345");
    EXPECT_EQ(file->readAll(4).error(), EFBIG);

    testing::appendFile(dir / "a", "678");
    EXPECT_EQ(file->revision().size, 5);
    EXPECT_EQ(file->readAll(8), "12345678");
    EXPECT_EQ(file->readAll(7).error(), EFBIG);
    EXPECT_EQ(file->currentRevision()->size, 8);
}

TEST_F(RegularFileTest, OpenBeneathRefusesLinksAndDotsAtEveryStep) {
    fs::create_directories(dir / "root/sub");
    testing::writeFile(dir / "root/sub/script.js", "x");
    fs::create_directory_symlink(dir / "root/sub", dir / "root/linked");
    fs::create_symlink(dir / "root/sub/script.js", dir / "root/sub/alias.js");
    auto root = openFolder(dir / "root", false);
    ASSERT_TRUE(root);

    auto found = RegularFile::openBeneath(root->get(), "sub/script.js");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->readAll(10), "x");
    EXPECT_FALSE(RegularFile::openBeneath(root->get(), "linked/script.js"));
    EXPECT_FALSE(RegularFile::openBeneath(root->get(), "sub/alias.js"));
    EXPECT_FALSE(RegularFile::openBeneath(root->get(), "sub/../sub/script.js"));
    EXPECT_FALSE(RegularFile::openBeneath(root->get(), "sub"));
    EXPECT_FALSE(RegularFile::openBeneath(root->get(), ""));
}

}  // namespace
}  // namespace vazadar
