#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"
#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::appendFile;
using testing::assistantLine;
using testing::TempFolder;
using testing::writeFile;
using WorkCounts = ClaudeTranscriptReader::WorkCounts;

TEST(ClaudeTranscriptReaderTest, UnchangedFileIsServedFromTheCache) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    writeFile(file, assistantLine("u1", "hello") + R"({"type":"ai-title","aiTitle":"T"})" "\n");
    ClaudeTranscriptReader reader;
    auto first = reader.snapshot(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->assistant, (ClaudeTranscript::AssistantText{"tx:u1", "hello"}));
    EXPECT_EQ(first->aiTitle, "T");
    const WorkCounts afterFirst = reader.workCounts();
    EXPECT_EQ(afterFirst.revisionChecks, 1);
    EXPECT_EQ(afterFirst.tailReads, 1);
    EXPECT_EQ(afterFirst.cacheHits, 0);
    EXPECT_GT(afterFirst.parsedLines, 0);

    EXPECT_EQ(reader.snapshot(file), first);
    WorkCounts expected = afterFirst;
    expected.revisionChecks += 1;
    expected.cacheHits += 1;
    EXPECT_EQ(reader.workCounts(), expected);

    appendFile(file, assistantLine("u2", "again"));
    auto second = reader.snapshot(file);
    EXPECT_EQ(reader.workCounts().tailReads, 2);
    reader.removeEntry(file);
    EXPECT_FALSE(reader.hasEntry(file));
    EXPECT_EQ(reader.snapshot(file), second);
    EXPECT_EQ(reader.workCounts().tailReads, 3);
    EXPECT_EQ(second->assistant->id, "tx:u2");
}

TEST(ClaudeTranscriptReaderTest, LinksMissingFilesAndPartialLines) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    auto link = temp.path() / "link.jsonl";
    writeFile(file, assistantLine("u1", "done"));
    std::filesystem::create_symlink(file, link);
    ClaudeTranscriptReader reader;
    EXPECT_FALSE(reader.snapshot(link));
    EXPECT_FALSE(reader.snapshot(temp.path() / "missing.jsonl"));
    EXPECT_FALSE(reader.snapshot(temp.path()));

    // A record still being written is seen only once its line is complete.
    std::string next = assistantLine("u2", "being written");
    appendFile(file, next.substr(0, next.size() / 2));
    EXPECT_EQ(reader.snapshot(file)->assistant->id, "tx:u1");
    appendFile(file, next.substr(next.size() / 2));
    EXPECT_EQ(reader.snapshot(file)->assistant->id, "tx:u2");

    // The file vanishes: its entry goes with it.
    std::filesystem::remove(file);
    EXPECT_FALSE(reader.snapshot(file));
    EXPECT_FALSE(reader.hasEntry(file));
}

TEST(ClaudeTranscriptReaderTest, WindowWithoutLineFeedStillGivesACachedSnapshot) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    writeFile(file, std::string(300'000, 'x'));
    ClaudeTranscriptReader reader;
    auto snapshot = reader.snapshot(file);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, ClaudeTranscript::Snapshot{});
    EXPECT_TRUE(reader.hasEntry(file));
}

TEST(ClaudeTranscriptReaderTest, FullCacheIsEmptiedForANewTranscript) {
    TempFolder temp;
    ClaudeTranscriptReader reader;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i <= 128; ++i) {
        files.push_back(temp.path() / ("s" + std::to_string(i) + ".jsonl"));
        writeFile(files.back(), assistantLine("u" + std::to_string(i), "text"));
    }
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(reader.snapshot(files[i]));
    EXPECT_EQ(reader.entryCount(), 128u);
    ASSERT_TRUE(reader.snapshot(files[5]));
    EXPECT_EQ(reader.entryCount(), 128u);
    ASSERT_TRUE(reader.snapshot(files[128]));
    EXPECT_EQ(reader.entryCount(), 1u);
    EXPECT_TRUE(reader.hasEntry(files[128]));
}

TEST(ClaudeTranscriptReaderTest, AppendingWhileReadingNeverShowsAPartialRecord) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    writeFile(file, assistantLine("u0", "text 0"));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i < 3000; ++i) {
            std::string line = assistantLine("u" + std::to_string(i), "text " + std::to_string(i) + std::string(i % 97, '.'));
            // Written in two pieces so a reader can catch a line half written.
            appendFile(file, line.substr(0, line.size() / 3));
            appendFile(file, line.substr(line.size() / 3));
        }
        done = true;
    });
    ClaudeTranscriptReader reader;
    int reads = 0;
    while (!done || reads < 10) {
        ++reads;
        auto snapshot = reader.snapshot(file);
        ASSERT_TRUE(snapshot);
        ASSERT_TRUE(snapshot->assistant);
        const auto& a = *snapshot->assistant;
        std::string n = a.id.substr(4);
        EXPECT_TRUE(a.text.starts_with("text " + n)) << a.id << " " << a.text;
    }
    writer.join();
    EXPECT_GT(reader.workCounts().tailReads, 1);
    ClaudeTranscriptReader fresh;
    EXPECT_EQ(reader.snapshot(file), fresh.snapshot(file));
}

}  // namespace
}  // namespace vazadar
