#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarSessions/Records/ProcessInspection.hpp"
#include "VazadarSessions/Records/RegistryReader.hpp"
#include "VazadarSessions/Records/RegistryWatcher.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/ValueRecorder.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

std::optional<RegistryRow> rowFrom(const std::string& json, std::optional<int32_t> fallback = 4242) {
    auto value = JSONValue::decode(json);
    if (!value) return std::nullopt;
    return RegistryRow::fromJSONValue(*value, fallback);
}

std::string millis(Date date) { return formatShortest(std::floor(date.timeIntervalSince1970() * 1000)); }

TEST(RegistryRowTest, Decoding) {
    auto minimal = rowFrom(R"({"sessionId":"s1"})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->pid, 4242);
    EXPECT_EQ(minimal->kind, "interactive");
    EXPECT_FALSE(minimal->name);
    EXPECT_EQ(rowFrom(R"({"sessionId":"s1","pid":0})")->pid, std::nullopt);
    EXPECT_EQ(rowFrom(R"({"sessionId":"s1","pid":"77"})")->pid, 4242);
    EXPECT_EQ(rowFrom(R"({"sessionId":"s1","pid":77.9})")->pid, 77);
    EXPECT_EQ(rowFrom(R"({"sessionId":"s1","pid":4294967296})")->pid, 4242);
    EXPECT_EQ(rowFrom(R"({"sessionId":"s1"})", 0)->pid, std::nullopt);
    EXPECT_FALSE(rowFrom(R"({"sessionId":""})"));
    EXPECT_FALSE(rowFrom(R"({"sessionId":5})"));
    EXPECT_FALSE(rowFrom(R"(["sessionId"])"));

    auto full = rowFrom(R"({"sessionId":"s","name":"claude-x1","status":"busy","waitingFor":"","kind":"",
        "state":"running","entrypoint":"cli","cwd":"/p","statusUpdatedAt":1700000000000,"startedAt":"1",
        "hostSessionId":"h","extra":{"a":1}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, "claude-x1");
    EXPECT_EQ(full->status, "busy");
    EXPECT_FALSE(full->waitingFor);
    EXPECT_EQ(full->kind, "interactive");
    EXPECT_EQ(full->state, "running");
    EXPECT_EQ(full->statusUpdatedAt, Date::fromUnix(1700000000));
    EXPECT_FALSE(full->startedAt);
    EXPECT_EQ(full->hostSessionID, "h");

    for (auto [name, kept] : std::vector<std::pair<std::string, bool>>{
             {"claude-12345", false}, {"claude-x1", true}, {"claude-", true}, {"", false}, {"my session", true}}) {
        EXPECT_EQ(RegistryRow::normalizedName(name).has_value(), kept) << name;
    }
    EXPECT_FALSE(rowFrom(R"({"sessionId":"s","startedAt":0})")->startedAt);
    EXPECT_FALSE(rowFrom(R"({"sessionId":"s","startedAt":-5})")->startedAt);
}

TEST(RegistryRowTest, Listing) {
    auto rows = RegistryRow::rows("warning: something\n[{\"sessionId\":\"a\"},{\"name\":\"x\"}]");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].sessionID, "a");
    EXPECT_FALSE((*rows)[0].pid);
    EXPECT_FALSE(RegistryRow::rows("no array here"));
    EXPECT_FALSE(RegistryRow::rows("[not json"));
    EXPECT_FALSE(RegistryRow::rows("{\"a\":[1]}"));  // the first "[" starts "[1]}" which is not JSON
    EXPECT_EQ(RegistryRow::rows("[]")->size(), 0u);
}

TEST(RegistryReaderTest, FileNames) {
    EXPECT_EQ(RegistryReader::fallbackPID("4242.json"), 4242);
    EXPECT_EQ(RegistryReader::fallbackPID("-3.json"), -3);
    EXPECT_EQ(RegistryReader::fallbackPID("+3.json"), 3);
    EXPECT_FALSE(RegistryReader::fallbackPID(".json"));
    EXPECT_FALSE(RegistryReader::fallbackPID("notes.json"));
    EXPECT_FALSE(RegistryReader::fallbackPID("4242.txt"));
    EXPECT_FALSE(RegistryReader::fallbackPID("99999999999.json"));
    EXPECT_FALSE(RegistryReader::fallbackPID("-.json"));
}

pid_t deadChildPID() {
    pid_t pid = -1;
    char arg0[] = "true";
    char* argv[] = {arg0, nullptr};
    if (::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, nullptr) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(RegistryReaderTest, LiveDeadAndRecycledProcesses) {
    TempFolder temp;
    pid_t self = ::getpid();
    auto ourStart = processStartDate(self);
    ASSERT_TRUE(ourStart);
    pid_t dead = deadChildPID();
    ASSERT_GT(dead, 0);

    writeFile(temp.path() / "100.json", R"({"sessionId":"live","pid":)" + std::to_string(self) + R"(,"startedAt":)" +
                                          millis(ourStart->addingTimeInterval(-4)) + "}");
    writeFile(temp.path() / "101.json", R"({"sessionId":"dead","pid":)" + std::to_string(dead) + R"(,"startedAt":)" +
                                          millis(ourStart->addingTimeInterval(-600)) + "}");
    writeFile(temp.path() / "102.json", R"({"sessionId":"recycled","pid":)" + std::to_string(self) +
                                          R"(,"startedAt":)" + millis(ourStart->addingTimeInterval(-60)) + "}");
    writeFile(temp.path() / "103.json", R"({"sessionId":"no start","pid":)" + std::to_string(self) + "}");

    RegistryReader reader;
    auto scan = reader.scan(temp.path());
    EXPECT_TRUE(scan.directoryReadable);
    EXPECT_TRUE(scan.rows.contains("100.json"));
    EXPECT_TRUE(scan.rows.contains("101.json"));
    EXPECT_FALSE(scan.rows.contains("102.json"));
    EXPECT_TRUE(scan.rows.contains("103.json"));
    EXPECT_FALSE(scan.unreadable.contains("102.json"));
    EXPECT_EQ(scan.rows["100.json"].sessionID, "live");
}

TEST(RegistryReaderTest, ReuseToleranceIsFiveSeconds) {
    TempFolder temp;
    Date started{700000000};
    writeFile(temp.path() / "5.json", R"({"sessionId":"a","startedAt":)" + millis(started) + "}");
    RegistryReader reader;
    for (auto [offset, kept] : std::vector<std::pair<double, bool>>{{6, false}, {5, true}, {-100, true}}) {
        reader.processStart = [&, offset = offset](int32_t pid) -> std::optional<Date> {
            EXPECT_EQ(pid, 5);
            return started.addingTimeInterval(offset);
        };
        EXPECT_EQ(reader.scan(temp.path()).rows.contains("5.json"), kept) << offset;
    }
    reader.processStart = [](int32_t) { return std::optional<Date>(); };
    EXPECT_TRUE(reader.scan(temp.path()).rows.contains("5.json"));
}

TEST(RegistryReaderTest, UnreadableIgnoredAndCached) {
    TempFolder temp;
    writeFile(temp.path() / "1.json", R"({"sessionId":"a"})");
    writeFile(temp.path() / "2.json", R"({"sessionId":""})");
    writeFile(temp.path() / "3.json", "not json");
    writeFile(temp.path() / "notes.json", R"({"sessionId":"x"})");
    writeFile(temp.path() / "4.txt", R"({"sessionId":"x"})");
    writeFile(temp.path() / ".json", R"({"sessionId":"x"})");
    writeFile(temp.path() / "4.json", std::string(1024 * 1024 + 1, ' '));
    writeFile(temp.path() / "target", R"({"sessionId":"linked"})");
    fs::create_symlink(temp.path() / "target", temp.path() / "6.json");
    ASSERT_EQ(::mkfifo((temp.path() / "7.json").c_str(), 0600), 0);  // must never block
    fs::create_directory(temp.path() / "8.json");
    std::string deep(100, '[');
    writeFile(temp.path() / "9.json", deep);

    RegistryReader reader;
    reader.processStart = [](int32_t) { return std::optional<Date>(); };
    auto scan = reader.scan(temp.path());
    EXPECT_EQ(scan.rows.size(), 2u);
    EXPECT_EQ(scan.rows["6.json"].sessionID, "linked");
    EXPECT_EQ(scan.rows["6.json"].pid, 6);
    EXPECT_EQ(scan.unreadable, (std::set<std::string>{"2.json", "3.json", "4.json", "7.json", "8.json", "9.json"}));
    EXPECT_EQ(reader.workCounts.scans, 1);
    EXPECT_EQ(reader.workCounts.fileReads, 5);  // 1, 2, 3, 6 and 9
    EXPECT_EQ(reader.entries.size(), 5u);

    auto again = reader.scan(temp.path());
    EXPECT_EQ(again, scan);
    EXPECT_EQ(reader.workCounts.fileReads, 5);
    EXPECT_EQ(reader.workCounts.cacheHits, 5);

    fs::remove(temp.path() / "1.json");
    reader.scan(temp.path());
    EXPECT_EQ(reader.entries.size(), 4u);

    auto missing = reader.scan(temp.path() / "nope");
    EXPECT_FALSE(missing.directoryReadable);
    EXPECT_TRUE(missing.rows.empty());
    EXPECT_TRUE(reader.entries.empty());
}

TEST(RegistryReaderTest, CacheIsBoundedAt256) {
    TempFolder temp;
    for (int i = 1; i <= 300; ++i) writeFile(temp.path() / (std::to_string(i) + ".json"), R"({"sessionId":"s"})");
    RegistryReader reader;
    reader.processStart = [](int32_t) { return std::optional<Date>(); };
    EXPECT_EQ(reader.scan(temp.path()).rows.size(), 300u);
    EXPECT_EQ(reader.entries.size(), 256u);
    reader.scan(temp.path());
    EXPECT_EQ(reader.workCounts.cacheHits, 256);
    EXPECT_EQ(reader.workCounts.fileReads, 300 + 44);
}

TEST(RegistryWatcherTest, FileEventsTriggerScans) {
    TempFolder temp;
    testing::ValueRecorder<RegistryScan> sink;
    // A long interval: only file events can bring the later scans.
    RegistryWatcher watcher(temp.path(), 3600, [&](const RegistryScan& s) { sink.record(s); });
    watcher.setProcessStart([](int32_t) { return std::optional<Date>(); });
    watcher.start();
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.directoryReadable && s.rows.empty(); }));
    EXPECT_TRUE(watcher.hasDirectorySource());

    writeFile(temp.path() / "10.json", R"({"sessionId":"a","status":"busy"})");
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.rows.contains("10.json"); }));
    EXPECT_EQ(watcher.fileSourceCount(), 1u);

    // In-place rewrite: seen through the file's own source.
    writeFile(temp.path() / "10.json", R"({"sessionId":"a","status":"idle"})");
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) {
        auto it = s.rows.find("10.json");
        return it != s.rows.end() && it->second.status == "idle";
    }));

    fs::remove(temp.path() / "10.json");
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.rows.empty(); }));
    EXPECT_EQ(watcher.fileSourceCount(), 0u);

    // The folder itself goes away and comes back: the next pass opens it anew.
    fs::remove_all(temp.path());
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return !s.directoryReadable; }));
    EXPECT_FALSE(watcher.hasDirectorySource());
    fs::create_directory(temp.path());
    watcher.scheduleScan();
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.directoryReadable; }));
    EXPECT_TRUE(watcher.hasDirectorySource());
    writeFile(temp.path() / "11.json", R"({"sessionId":"b"})");
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.rows.contains("11.json"); }));

    watcher.stop();
    EXPECT_FALSE(watcher.hasDirectorySource());
    EXPECT_EQ(watcher.fileSourceCount(), 0u);
    EXPECT_EQ(watcher.workCounts(), RegistryReader::WorkCounts{});
}

TEST(RegistryWatcherTest, MissingFolderIsPickedUpByTheTimer) {
    TempFolder temp;
    fs::path folder = temp.path() / "sessions";
    testing::ValueRecorder<RegistryScan> sink;
    RegistryWatcher watcher(folder, 0.1, [&](const RegistryScan& s) { sink.record(s); });
    watcher.start();
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return !s.directoryReadable; }));
    fs::create_directory(folder);
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.directoryReadable; }));
    EXPECT_TRUE(watcher.hasDirectorySource());
}

TEST(RegistryWatcherTest, AtMost64FileSources) {
    TempFolder temp;
    for (int i = 1; i <= 70; ++i) writeFile(temp.path() / (std::to_string(i) + ".json"), R"({"sessionId":"s"})");
    testing::ValueRecorder<RegistryScan> sink;
    RegistryWatcher watcher(temp.path(), 3600, [&](const RegistryScan& s) { sink.record(s); });
    watcher.setProcessStart([](int32_t) { return std::optional<Date>(); });
    watcher.start();
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.rows.size() == 70; }));
    EXPECT_EQ(watcher.fileSourceCount(), 64u);
}

TEST(RegistryWatcherTest, BurstsAreDebounced) {
    TempFolder temp;
    testing::ValueRecorder<RegistryScan> sink;
    RegistryWatcher watcher(temp.path(), 3600, [&](const RegistryScan& s) { sink.record(s); });
    watcher.setProcessStart([](int32_t) { return std::optional<Date>(); });
    watcher.start();
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan&) { return true; }));
    // Hold the queue so that every event of the burst is waiting when it resumes.
    watcher.queue().sync([&] {
        for (int i = 1; i <= 20; ++i) writeFile(temp.path() / (std::to_string(i) + ".json"), R"({"sessionId":"s"})");
    });
    ASSERT_TRUE(sink.waitForLast([](const RegistryScan& s) { return s.rows.size() == 20; }));
    EXPECT_LE(sink.count(), 3u);
}

}  // namespace
}  // namespace vazadar
