#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
namespace fs = std::filesystem;
using vazadar::testing::writeFile;

class SafeFileTest : public ::testing::Test {
protected:
    vazadar::testing::TempFolder temp{"vz-safefile"};
    const fs::path dir = temp.path();
};

TEST_F(SafeFileTest, ReadsOnlyRegularFilesWithinLimits) {
    auto file = dir / "a.txt";
    writeFile(file, "hello");
    EXPECT_EQ(*readRegularFile(file), "hello");

    fs::create_symlink(file, dir / "link");
    EXPECT_EQ(readRegularFile(dir / "link").error().kind, FileError::Kind::isLink);

    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(readRegularFile(dir / "fifo").error().kind, FileError::Kind::notRegular);  // never blocks

    EXPECT_EQ(readRegularFile(file, {.maxBytes = 4}).error().kind, FileError::Kind::tooLarge);
    EXPECT_EQ(readRegularFile(dir / "missing").error().kind, FileError::Kind::notFound);

    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 12345, 12345), 0);
        EXPECT_EQ(readRegularFile(file, {.requireOwner = true}).error().kind, FileError::Kind::wrongOwner);
    }
}

TEST_F(SafeFileTest, AtomicWriteSetsModeAndRefusesLinks) {
    auto file = dir / "secret";
    ASSERT_TRUE(writeFileAtomically(file, "one"));
    ASSERT_TRUE(writeFileAtomically(file, "two", {.mode = 0600}));
    EXPECT_EQ(*readRegularFile(file), "two");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temp files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    auto target = dir / "target";
    writeFile(target, "keep");
    fs::create_symlink(target, dir / "ln");
    EXPECT_EQ(writeFileAtomically(dir / "ln", "x").error().kind, FileError::Kind::isLink);
    EXPECT_EQ(*readRegularFile(target), "keep");
}

TEST_F(SafeFileTest, PrivateDirectoryIsCheckedForTypeOwnerAndMode) {
    auto good = dir / "run" / "vazadar";
    ASSERT_TRUE(ensurePrivateDirectory(good));
    struct stat st {};
    ASSERT_EQ(stat(good.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto open = dir / "open";
    fs::create_directory(open);
    chmod(open.c_str(), 0777);
    EXPECT_FALSE(ensurePrivateDirectory(open));

    fs::create_directory_symlink(good, dir / "linked");
    EXPECT_FALSE(ensurePrivateDirectory(dir / "linked"));

    if (geteuid() == 0) {
        auto foreign = dir / "foreign";
        fs::create_directory(foreign);
        chmod(foreign.c_str(), 0700);
        ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
        EXPECT_FALSE(ensurePrivateDirectory(foreign));
    }
}

TEST_F(SafeFileTest, WritesAtomicallyThroughAFolderDescriptor) {
    auto folder = openFolder(dir, false);
    ASSERT_TRUE(folder);
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().ends_with(".tmp")) names.push_back(e.path().filename().string());
        return names;
    };

    ASSERT_TRUE(writeFileAtomicallyAt(folder->get(), "s.json", "one", {.mode = 0640}));
    ASSERT_TRUE(writeFileAtomicallyAt(folder->get(), "s.json", "two", {.mode = 0600}));
    EXPECT_EQ(*readRegularFile(dir / "s.json"), "two");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "s.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The rename fails over a folder: the folder stays and no temp file is left.
    fs::create_directory(dir / "taken");
    auto overFolder = writeFileAtomicallyAt(folder->get(), "taken", "x");
    ASSERT_FALSE(overFolder);
    EXPECT_FALSE(overFolder.error().creatingTemporary());
    EXPECT_EQ(overFolder.error().step, AtomicWriteError::Step::rename);
    EXPECT_EQ(overFolder.error().errnoValue, EISDIR);
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_TRUE(temporaries().empty());

    // A folder removed under its descriptor cannot take the temp file.
    fs::create_directory(dir / "gone");
    auto gone = openFolder(dir / "gone", false);
    ASSERT_TRUE(gone);
    fs::remove(dir / "gone");
    auto orphan = writeFileAtomicallyAt(gone->get(), "s.json", "x");
    ASSERT_FALSE(orphan);
    EXPECT_TRUE(orphan.error().creatingTemporary());
    EXPECT_EQ(orphan.error().errnoValue, ENOENT);
    EXPECT_TRUE(orphan.error().temporaryName.starts_with(".s.json."));
    EXPECT_TRUE(orphan.error().temporaryName.ends_with(".tmp"));

    // A caller's temp name is used as given; one that exists already is never written through.
    writeFile(dir / ".s.json.tmp.fixed", "kept");
    auto taken = writeFileAtomicallyAt(folder->get(), "s.json", "three", {.temporaryName = ".s.json.tmp.fixed"});
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().step, AtomicWriteError::Step::create);
    EXPECT_EQ(taken.error().errnoValue, EEXIST);
    EXPECT_EQ(vazadar::testing::readFile(dir / ".s.json.tmp.fixed"), "kept");
    fs::remove(dir / ".s.json.tmp.fixed");
    ASSERT_TRUE(writeFileAtomicallyAt(folder->get(), "s.json", "three", {.temporaryName = ".s.json.tmp.fixed"}));
    EXPECT_EQ(*readRegularFile(dir / "s.json"), "three");
    EXPECT_FALSE(fs::exists(dir / ".s.json.tmp.fixed"));
}

TEST_F(SafeFileTest, WritesWithoutReplacingWhenAsked) {
    auto folder = openFolder(dir, false);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(writeFileAtomicallyAt(folder->get(), "new.json", "first", {.replaceExisting = false}));
    EXPECT_EQ(*readRegularFile(dir / "new.json"), "first");
    auto again = writeFileAtomicallyAt(folder->get(), "new.json", "second", {.replaceExisting = false});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().step, AtomicWriteError::Step::rename);
    EXPECT_EQ(again.error().errnoValue, EEXIST);
    EXPECT_EQ(*readRegularFile(dir / "new.json"), "first");
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_FALSE(e.path().filename().string().ends_with(".tmp"));
}

TEST_F(SafeFileTest, PrivateFolderIsTightenedOrRefusedWithItsReason) {
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms(0755));
    ASSERT_TRUE(preparePrivateFolder(dir / "open"));
    EXPECT_EQ(vazadar::testing::permissionsOf(dir / "open"), 0700u);
    ASSERT_TRUE(preparePrivateFolder(dir / "a/b"));
    EXPECT_EQ(vazadar::testing::permissionsOf(dir / "a/b"), 0700u);

    fs::create_directory_symlink(dir / "open", dir / "link");
    EXPECT_EQ(preparePrivateFolder(dir / "link").error(), (dir / "link").string() + " is not a directory owned by this user");
    vazadar::testing::writeFile(dir / "file", "x");
    EXPECT_EQ(preparePrivateFolder(dir / "file").error(), (dir / "file").string() + " is not a directory owned by this user");
    auto blocked = preparePrivateFolder(dir / "file/sub");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().starts_with("cannot create " + (dir / "file/sub").string() + ": ")) << blocked.error();
}

TEST(AppPaths, FollowsXdgVariables) {
    vazadar::testing::TempHome home;
    home.setVar("HOME", "/home/tester");
    home.setVar("XDG_DATA_HOME", "/data");
    home.unsetVar("XDG_CONFIG_HOME");
    home.setVar("XDG_RUNTIME_DIR", "relative/ignored");
    EXPECT_EQ(AppPaths::applicationSupport(), "/data/Vazadar");
    EXPECT_EQ(AppPaths::preferencesFile(), "/home/tester/.config/Vazadar/preferences.json");
    EXPECT_EQ(AppPaths::runtimeDirectory(), "/tmp/vazadar-" + std::to_string(getuid()));
    home.setVar("XDG_RUNTIME_DIR", "/run/user/1");
    EXPECT_EQ(AppPaths::runtimeDirectory(), "/run/user/1/vazadar");
}

// Leftovers of killed writers go; anything else in the folder stays.
TEST_F(SafeFileTest, RemovesOnlyStaleTemporaryFilesOfOurWrites) {
    const std::string gone = "999999999";  // above any pid_max: a writer that is gone
    const std::string alive = std::to_string(::getpid());
    const std::vector<std::string> stale = {".prefs.json." + gone + ".17.tmp", ".prefs.json." + gone + ".0.tmp"};
    const std::vector<std::string> kept = {
        "prefs.json",
        ".prefs.json." + alive + ".3.tmp",       // a write under way
        ".other.json." + gone + ".1.tmp",        // another file's write
        ".prefs.json.x1.2.tmp",                  // not our pattern
        ".prefs.json." + gone + ".2.tmp.keep",   // not our pattern
    };
    for (const auto& name : stale) writeFile(dir / name, "secret");
    for (const auto& name : kept) writeFile(dir / name, "keep");
    fs::create_symlink(dir / "prefs.json", dir / (".prefs.json." + gone + ".4.tmp"));
    fs::create_directory(dir / (".prefs.json." + gone + ".5.tmp"));

    auto folder = openFolder(dir, false);
    ASSERT_TRUE(folder);
    EXPECT_EQ(removeStaleTemporaryFiles(folder->get(), "prefs.json"), stale.size());
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_symlink(dir / (".prefs.json." + gone + ".4.tmp")));
    EXPECT_TRUE(fs::is_directory(dir / (".prefs.json." + gone + ".5.tmp")));

    // Without a name, stale temp files of any file in the folder go.
    EXPECT_EQ(removeStaleTemporaryFiles(folder->get()), 1u);
    EXPECT_FALSE(fs::exists(dir / (".other.json." + gone + ".1.tmp")));
    EXPECT_TRUE(fs::exists(dir / (".prefs.json." + alive + ".3.tmp")));
}
