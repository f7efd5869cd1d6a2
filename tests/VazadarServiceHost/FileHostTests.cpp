#include "VazadarServiceHost/Files/FileHost.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>

#include "VazadarServiceHost/Files/SystemStatSource.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

// The running system's answers, except for paths given their own.
class ScriptedStatSource final : public StatSourcing {
public:
    std::map<std::string, StatOutcome> lstats;
    std::map<std::string, StatOutcome> stats;
    std::map<std::string, PathOutcome> realpaths;

    StatOutcome lstat(const std::string& path) override {
        auto found = lstats.find(path);
        return found != lstats.end() ? found->second : system.lstat(path);
    }
    StatOutcome stat(const std::string& path) override {
        auto found = stats.find(path);
        return found != stats.end() ? found->second : system.stat(path);
    }
    PathOutcome realpath(const std::string& path) override {
        auto found = realpaths.find(path);
        return found != realpaths.end() ? found->second : system.realpath(path);
    }

private:
    SystemStatSource system;
};

size_t openDescriptorCount() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::set<std::string> names(const std::vector<DirEntry>& entries) {
    std::set<std::string> out;
    for (const auto& e : entries) out.insert(e.name);
    return out;
}

class FileHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeFile(root / "a" / "b" / "f.txt", "hello");
        testing::writeFile(root / "a" / "b" / "g.txt", "world");
        fs::create_symlink("a", root / "la");
        fs::create_symlink("b", root / "a" / "lb");
        fs::create_symlink("f.txt", root / "a" / "b" / "lf");
        ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    }

    std::string path(const fs::path& relative) const { return (root / relative).string(); }
    std::string listError(const fs::path& relative) {
        auto listed = host.listDir(path(relative));
        return listed ? std::string("listed") : listed.error().description();
    }

    testing::TempFolder temp{"vz-filehost"};
    const fs::path root = temp.path();
    std::shared_ptr<ScriptedStatSource> source = std::make_shared<ScriptedStatSource>();
    FileHost host{source};
};

TEST_F(FileHostTest, LstatDescribesTheEntryItself) {
    ASSERT_TRUE(testing::setModificationTime(root / "a" / "b" / "f.txt", int64_t{1234}, 500'000'000L));
    auto file = host.lstat(path("a/b/f.txt"));
    ASSERT_TRUE(file && *file);
    struct stat st {};
    ASSERT_EQ(::lstat(path("a/b/f.txt").c_str(), &st), 0);
    EXPECT_EQ(**file, (FileStat{.kind = FileKind::file,
                                .size = 5,
                                .mtimeMs = 1234500.0,
                                .dev = static_cast<int64_t>(st.st_dev),
                                .ino = static_cast<int64_t>(st.st_ino),
                                .dataless = false}));
    EXPECT_EQ((*host.lstat(path("a")))->kind, FileKind::dir);
    auto link = host.lstat(path("a/b/lf"));
    EXPECT_EQ((*link)->kind, FileKind::symlink);
    EXPECT_EQ((*link)->size, 5);  // the length of "f.txt"
    EXPECT_EQ((*host.lstat(path("fifo")))->kind, FileKind::other);
    auto missing = host.lstat(path("missing"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
}

TEST_F(FileHostTest, StatSourceFailuresAndDatalessFiles) {
    source->lstats["/denied/x"] = StatOutcome::failed(EACCES);
    source->realpaths["/denied/x"] = PathOutcome::failed(EACCES);
    EXPECT_EQ(host.lstat("/denied/x").error().description(), "lstat /denied/x failed (errno 13)");
    EXPECT_EQ(host.realpath("/denied/x").error().description(), "realpath /denied/x failed (errno 13)");

    const std::string cloud = path("a/b/f.txt");
    RawStat evicted{.kind = FileKind::file, .size = 5, .flags = kDatalessFlag};
    source->lstats[cloud] = StatOutcome::of(evicted);
    source->stats[cloud] = StatOutcome::of(evicted);
    EXPECT_TRUE((*host.lstat(cloud))->dataless);
    // Refused before anything is opened.
    int opens = 0;
    host.setHooks({.beforeOpenComponent = [&](const std::string&) { ++opens; }});
    EXPECT_EQ(host.readTextRange(cloud, 0, 10), ReadTextOutcome::failed(ReadTextError::unreadable));
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(host.readTextRange(path("a/b/g.txt"), 0, 10), ReadTextOutcome::ofText("world", true));
    EXPECT_GT(opens, 0);
}

TEST_F(FileHostTest, RealpathAndFreeBytes) {
    EXPECT_EQ(*host.realpath(path("la/lb/./lf")), std::optional<std::string>(path("a/b/f.txt")));
    EXPECT_EQ(*host.realpath(path("a/b/../b/g.txt")), std::optional<std::string>(path("a/b/g.txt")));
    auto missing = host.realpath(path("a/missing/x"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);

    auto free = host.freeBytes(root.string());
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0);
    EXPECT_EQ(host.freeBytes(path("missing")).error().description(), "statfs " + path("missing") + " failed (errno 2)");
}

TEST_F(FileHostTest, TheOpenerRefusesBadPathsAndEveryLink) {
    const std::string invalid = "(errno 22)";
    EXPECT_EQ(host.listDir("relative/path").error().description(), "cannot list relative/path " + invalid);
    EXPECT_EQ(listError("a/../a"), "cannot list " + path("a/../a") + " " + invalid);
    EXPECT_EQ(listError(std::string("a\0b", 3)), "cannot list " + path(std::string("a\0b", 3)) + " " + invalid);
    // "." and empty components are dropped.
    auto dotted = host.listDir(root.string() + "/./a//b/");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(names(*dotted), (std::set<std::string>{"f.txt", "g.txt", "lf"}));
    auto top = host.listDir("/");
    ASSERT_TRUE(top);
    EXPECT_TRUE(names(*top).contains("tmp"));
    EXPECT_FALSE(names(*top).contains("."));

    // A link in any position; as a directory component the open fails with ENOTDIR.
    for (const char* linked : {"la", "la/b", "a/lb", "fifo", "a/b/f.txt"})
        EXPECT_EQ(listError(linked), "cannot list " + path(linked) + " (errno 20)") << linked;
    for (const char* linked : {"a/b/lf", "la/b/f.txt", "a/lb/f.txt", "fifo", "a/b", "missing"})
        EXPECT_EQ(host.readTextRange(path(linked), 0, 10), ReadTextOutcome::failed(ReadTextError::unreadable)) << linked;
    EXPECT_EQ(host.readTextRange("/", 0, 10), ReadTextOutcome::failed(ReadTextError::unreadable));
    EXPECT_EQ(host.readTextRange("a/b/f.txt", 0, 10), ReadTextOutcome::failed(ReadTextError::unreadable));
}

TEST_F(FileHostTest, ADirectorySwappedDuringTheWalkFailsTheCheck) {
    struct Swap {
        const char* what;
        std::function<void()> replace;
    };
    const std::vector<Swap> swaps{
        {"a link", [&] { fs::create_symlink("a.old", root / "a"); }},
        {"another folder", [&] { fs::create_directory(root / "a"); }},
    };
    for (const auto& swap : swaps) {
        auto moveAway = [&] {
            fs::rename(root / "a", root / "a.old");
            swap.replace();
        };
        auto restore = [&] {
            fs::remove(root / "a");
            fs::rename(root / "a.old", root / "a");
        };
        // Between the open of a walked folder and the check.
        host.setHooks({.beforeOpenComponent = [&](const std::string& opened) {
            if (opened == path("a/b")) moveAway();
        }});
        EXPECT_EQ(listError("a/b"), "cannot list " + path("a/b") + " (errno 116)") << swap.what;
        restore();
        // Between the read checks and the read.
        host.setHooks({.afterReadCheck = [&](int) { moveAway(); }});
        EXPECT_EQ(host.readTextRange(path("a/b/f.txt"), 0, 5), ReadTextOutcome::failed(ReadTextError::unreadable)) << swap.what;
        restore();
        // While the entries are read.
        host.setHooks({.beforeListEntry = [&, done = false](const std::string&) mutable {
            if (!std::exchange(done, true)) moveAway();
        }});
        EXPECT_EQ(listError("a/b"), "cannot list " + path("a/b") + " (errno 116)") << swap.what;
        restore();
    }
    host.setHooks({});
    EXPECT_EQ(host.readTextRange(path("a/b/f.txt"), 0, 5), ReadTextOutcome::ofText("hello", true));
}

TEST_F(FileHostTest, TextRangesStopBeforeACutCharacterUntilTheEnd) {
    testing::writeFile(root / "accent", "a\xC3\xA9");
    testing::writeFile(root / "euros", "\xE2\x82\xAC\xE2\x82\xAC");
    testing::writeFile(root / "emoji", "x\xF0\x9F\x98\x80");
    testing::writeFile(root / "bad", "a\xFF" "b");
    testing::writeFile(root / "cut", "a\xC3");
    testing::writeFile(root / "nul", std::string("a\0b", 3));
    struct Case {
        const char* file;
        int64_t offset;
        int64_t maxBytes;
        ReadTextOutcome expected;
    };
    using R = ReadTextOutcome;
    const std::vector<Case> cases{
        {"accent", 0, 2, R::ofText("a", false)},
        {"accent", 1, 2, R::ofText("\xC3\xA9", true)},
        {"euros", 0, 4, R::ofText("\xE2\x82\xAC", false)},
        {"euros", 0, 5, R::ofText("\xE2\x82\xAC", false)},
        {"euros", 0, 6, R::ofText("\xE2\x82\xAC\xE2\x82\xAC", true)},
        {"euros", 3, 100, R::ofText("\xE2\x82\xAC", true)},
        {"emoji", 0, 4, R::ofText("x", false)},
        {"emoji", 1, 2, R::ofText("", false)},  // two of four bytes: left for the next range
        {"euros", 1, 3, R::failed(ReadTextError::notUtf8)},  // starts in the middle of a character
        {"bad", 0, 3, R::failed(ReadTextError::notUtf8)},
        {"bad", 0, 2, R::failed(ReadTextError::notUtf8)},
        {"cut", 0, 2, R::failed(ReadTextError::notUtf8)},  // incomplete at the very end
        {"nul", 0, 3, R::ofText(std::string("a\0b", 3), true)},
        {"accent", 0, 0, R::ofText("", false)},
        {"accent", 3, 0, R::ofText("", true)},
        {"accent", 9, 5, R::ofText("", true)},
        {"accent", -1, 5, R::failed(ReadTextError::unreadable)},
        {"accent", 0, -1, R::failed(ReadTextError::unreadable)},
        {"accent", 0, FileHost::readTextRangeMaxBytes, R::ofText("a\xC3\xA9", true)},
        {"accent", 0, FileHost::readTextRangeMaxBytes + 1, R::failed(ReadTextError::tooLarge)},
        {"missing", 0, FileHost::readTextRangeMaxBytes + 1, R::failed(ReadTextError::tooLarge)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host.readTextRange(path(c.file), c.offset, c.maxBytes), c.expected)
            << c.file << " " << c.offset << " " << c.maxBytes;
    }
    EXPECT_EQ(host.readTextRange(path(std::string("accent\0x", 8)), 0, 5), R::failed(ReadTextError::unreadable));
}

TEST_F(FileHostTest, ListingsDescribeEntriesAndSurviveVanishingOnes) {
    auto listed = host.listDir(path("a/b"));
    ASSERT_TRUE(listed);
    std::map<std::string, FileStat> byName;
    for (const auto& e : *listed) byName[e.name] = e.stat;
    EXPECT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["f.txt"], **host.lstat(path("a/b/f.txt")));
    EXPECT_EQ(byName["lf"].kind, FileKind::symlink);

    host.setHooks({.beforeListEntry = [&](const std::string& name) {
        if (name == "g.txt") fs::remove(root / "a" / "b" / "g.txt");
    }});
    EXPECT_EQ(names(*host.listDir(path("a/b"))), (std::set<std::string>{"f.txt", "lf"}));

    // Failures a real folder here cannot produce (a 0000 folder does not stop root).
    host.setHooks({.entryStatError = [](const std::string& name) -> std::optional<int32_t> {
        return name == "f.txt" ? std::optional<int32_t>(EACCES) : std::nullopt;
    }});
    EXPECT_EQ(listError("a/b"), "cannot list " + path("a/b") + " (errno 13)");
    host.setHooks({.entryStatError = [](const std::string&) -> std::optional<int32_t> { return ENOENT; }});
    EXPECT_TRUE(host.listDir(path("a/b"))->empty());
    host.setHooks({.listReadError = []() -> std::optional<int32_t> { return EIO; }});
    EXPECT_EQ(listError("a/b"), "cannot list " + path("a/b") + " (errno 5)");
    host.setHooks({.listReadError = []() -> std::optional<int32_t> { return 0; }});
    EXPECT_TRUE(host.listDir(path("a/b"))->empty());
}

TEST_F(FileHostTest, CursorsReadInBatchesAndCloseThemselves) {
    const size_t baseline = openDescriptorCount();
    auto cursor = host.listDirOpen(path("a/b"));
    ASSERT_EQ(cursor, 1);
    // With one read a batch, "." and ".." use batches of their own.
    std::set<std::string> seen;
    int batches = 0;
    for (;;) {
        auto batch = host.listDirNext(*cursor, 1);
        ASSERT_TRUE(batch) << batch.error().description();
        ++batches;
        EXPECT_LE(batch->entries.size(), 1u);
        for (const auto& e : batch->entries) seen.insert(e.name);
        if (batch->done) {
            EXPECT_TRUE(batch->entries.empty());
            break;
        }
    }
    EXPECT_EQ(batches, 6);  // ., .., three entries, then the end
    EXPECT_EQ(seen, (std::set<std::string>{"f.txt", "g.txt", "lf"}));
    EXPECT_EQ(openDescriptorCount(), baseline);
    EXPECT_EQ(host.listDirNext(*cursor, 1).error().description(), "cannot list directory cursor (errno 22)");

    auto whole = host.listDirOpen(path("a/b"));
    auto all = host.listDirNext(*whole, 64);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->done);
    EXPECT_EQ(names(all->entries), seen);

    // A bad batch size or id changes nothing.
    auto kept = host.listDirOpen(path("a/b"));
    for (int64_t size : {0, 65})
        EXPECT_EQ(host.listDirNext(*kept, size).error().description(), "cannot list directory cursor (errno 22)");
    EXPECT_EQ(host.listDirNext(99, 1).error().description(), "cannot list directory cursor (errno 22)");
    EXPECT_TRUE(host.listDirNext(*kept, 64));
    host.listDirClose(99);
}

TEST_F(FileHostTest, AtMostEightCursorsAndFailedBatchesCloseTheirs) {
    const size_t baseline = openDescriptorCount();
    {
        FileHost cursors(source);
        std::vector<int64_t> ids;
        for (int i = 0; i < 8; ++i) ids.push_back(*cursors.listDirOpen(path("a")));
        EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(cursors.listDirOpen(path("a/b")).error().description(), "cannot list " + path("a/b") + " (errno 24)");
        cursors.listDirClose(3);
        cursors.listDirClose(3);
        EXPECT_EQ(cursors.listDirOpen(path("missing")).error().description(), "cannot list " + path("missing") + " (errno 2)");
        EXPECT_EQ(cursors.listDirOpen(path("a/b")), 9);
        EXPECT_EQ(cursors.listDirOpen(path("a/b")).error().description(), "cannot list " + path("a/b") + " (errno 24)");

        // A folder swapped between batches fails the next one and closes the cursor.
        fs::rename(root / "a", root / "a.old");
        fs::create_directory(root / "a");
        EXPECT_EQ(cursors.listDirNext(9, 64).error().description(), "cannot list " + path("a/b") + " (errno 116)");
        EXPECT_EQ(cursors.listDirNext(9, 64).error().description(), "cannot list directory cursor (errno 22)");
        fs::remove(root / "a");
        fs::rename(root / "a.old", root / "a");
        // A failed read closes it too.
        cursors.setHooks({.listReadError = []() -> std::optional<int32_t> { return EIO; }});
        EXPECT_EQ(cursors.listDirNext(1, 64).error().description(), "cannot list " + path("a") + " (errno 5)");
        EXPECT_EQ(cursors.listDirNext(1, 64).error().description(), "cannot list directory cursor (errno 22)");
        EXPECT_GT(openDescriptorCount(), baseline);
    }
    // The host's end closes what is left.
    EXPECT_EQ(openDescriptorCount(), baseline);
}

TEST_F(FileHostTest, FileKindsAndDecodedTextReadAsTheScriptSeesThem) {
    EXPECT_EQ(toString(FileKind::dir), "dir");
    EXPECT_EQ(toString(ReadTextError::notUtf8), "not_utf8");
    EXPECT_EQ(toString(ReadTextError::tooLarge), "too_large");
    EXPECT_EQ(FileHost::decodeRangeText("ab\xE2\x82", false), ReadTextOutcome::ofText("ab", false));
    EXPECT_EQ(FileHost::decodeRangeText("ab\xE2\x82", true), ReadTextOutcome::failed(ReadTextError::notUtf8));
    EXPECT_EQ(FileHost::decodeRangeText("\xFF\xE2\x82", false), ReadTextOutcome::failed(ReadTextError::notUtf8));
    EXPECT_EQ(FileHost::decodeRangeText("\x82\x82", false), ReadTextOutcome::failed(ReadTextError::notUtf8));
}

}  // namespace
}  // namespace vazadar
