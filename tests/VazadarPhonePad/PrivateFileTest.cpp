#include "VazadarPhonePad/Trust/PrivateFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readFile;

// The process umask as the kernel reports it, read without changing it.
unsigned currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:")) return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    ADD_FAILURE() << "no Umask line in /proc/self/status";
    return 0;
}

class PrivateFileTest : public ::testing::Test {
protected:
    PrivateFileTest() : savedUmask(::umask(022)) {}
    ~PrivateFileTest() override { ::umask(savedUmask); }

    // Writes under a narrow umask, which the modes must not depend on and which must stay.
    bool write(std::string_view bytes, const fs::path& path) {
        ::umask(0277);
        const bool written = writePrivateFile(bytes, path);
        EXPECT_EQ(currentUmask(), 0277u);
        ::umask(022);
        return written;
    }

    std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    mode_t savedUmask;
    testing::TempFolder temp{"vz-private"};
};

TEST_F(PrivateFileTest, CreatesMissingFoldersOwnerOnly) {
    const auto path = temp / "PhonePad" / "nested" / "confirmed-phones.json";
    EXPECT_TRUE(write("{\"phones\":[]}", path));
    EXPECT_EQ(readFile(path), "{\"phones\":[]}");
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(permissionsOf(temp / "PhonePad"), 0700u);
    EXPECT_EQ(permissionsOf(temp / "PhonePad" / "nested"), 0700u);
    EXPECT_EQ(entries(path.parent_path()), std::vector<std::string>{"confirmed-phones.json"});
}

TEST_F(PrivateFileTest, ReplacesAnExistingFileAndTightensIt) {
    const auto path = temp / "PhonePad" / "account-phones.json";
    testing::writeFile(path, "old content that is longer", fs::perms(0644));
    fs::permissions(path.parent_path(), fs::perms(0755));
    EXPECT_TRUE(write("new", path));
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(permissionsOf(path.parent_path()), 0700u);
    EXPECT_EQ(entries(path.parent_path()), std::vector<std::string>{"account-phones.json"});
}

TEST_F(PrivateFileTest, RefusesWhatIsNotAPlainFileOrFolder) {
    // A parent that is a regular file.
    testing::writeFile(temp / "plain", "keep");
    EXPECT_FALSE(write("x", temp / "plain" / "file.json"));
    EXPECT_EQ(readFile(temp / "plain"), "keep");

    // A link at the target: neither the link nor what it names changes.
    testing::writeFile(temp / "elsewhere.json", "theirs");
    fs::create_symlink(temp / "elsewhere.json", temp / "link.json");
    EXPECT_FALSE(write("x", temp / "link.json"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temp / "link.json")));
    EXPECT_EQ(readFile(temp / "elsewhere.json"), "theirs");

    // A folder at the target.
    fs::create_directory(temp / "folder.json");
    EXPECT_FALSE(write("x", temp / "folder.json"));
    EXPECT_TRUE(fs::is_directory(temp / "folder.json"));

    // A link as the file's own folder.
    fs::create_directory(temp / "real");
    fs::create_directory_symlink(temp / "real", temp / "linked");
    EXPECT_FALSE(write("x", temp / "linked" / "file.json"));
    EXPECT_TRUE(fs::is_empty(temp / "real"));

    EXPECT_EQ(entries(temp.path()), (std::vector<std::string>{"elsewhere.json", "folder.json", "link.json", "linked", "plain", "real"}));
}

TEST_F(PrivateFileTest, AFolderThatCannotBeWrittenFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const auto folder = temp / "locked";
    fs::create_directory(folder);
    testing::writeFile(folder / "phones.json", "before");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(write("after", folder / "phones.json"));
    EXPECT_FALSE(write("after", folder / "sub" / "phones.json"));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(readFile(folder / "phones.json"), "before");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"phones.json"});
}

}  // namespace
}  // namespace vazadar
