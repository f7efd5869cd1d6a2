#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;
using testing::writeFile;

TEST(ClaudeFileAccessTest, SafePathComponents) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"abc", true},
        {"a.b", true},
        {"", false},
        {".hidden", false},
        {"..", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {std::string(255, 'x'), true},
        {std::string(256, 'x'), false},
        // 85 three-byte characters are 255 bytes; one more is too long.
        {[] { std::string s; for (int i = 0; i < 85; ++i) s += "\u20ac"; return s; }(), true},
        {[] { std::string s; for (int i = 0; i < 86; ++i) s += "\u20ac"; return s; }(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSafePathComponent(c.name), c.safe) << c.name;
}

TEST(ClaudeFileAccessTest, LinksFifosAndFoldersAreNotRegularFiles) {
    TempFolder temp;
    auto file = temp.path() / "file.jsonl";
    writeFile(file, "hello\n");
    auto link = temp.path() / "link.jsonl";
    std::filesystem::create_symlink(file, link);
    auto dirLink = temp.path() / "dirlink";
    std::filesystem::create_directory_symlink(temp.path(), dirLink);
    auto fifo = temp.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_TRUE(regularFileAttributes(file));
    EXPECT_EQ(regularFileSize(file), 6u);
    EXPECT_TRUE(openRegularFileForReading(file));

    for (const auto& p : {link, fifo, temp.path(), temp.path() / "missing"}) {
        EXPECT_FALSE(regularFileAttributes(p)) << p;
        EXPECT_FALSE(regularFileSize(p)) << p;
        // A FIFO without a writer must not block the open.
        EXPECT_FALSE(openRegularFileForReading(p)) << p;
    }
    EXPECT_TRUE(isDirectory(temp.path()));
    EXPECT_FALSE(isDirectory(dirLink));
    EXPECT_FALSE(isDirectory(file));
}

TEST(ClaudeFileAccessTest, SmallFileReadRespectsLimit) {
    TempFolder temp;
    auto file = temp.path() / "meta.json";
    writeFile(file, std::string(100, 'a'));
    EXPECT_EQ(readSmallRegularFile(file, 100)->size(), 100u);
    EXPECT_FALSE(readSmallRegularFile(file, 99));
}

}  // namespace
}  // namespace vazadar
