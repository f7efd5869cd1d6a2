#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTail.hpp"
#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using ClaudeTranscript::snapshotFromLines;
using ClaudeTranscript::tailLines;
using testing::appendFile;
using testing::assistantLine;
using testing::fillerLine;
using testing::TempFolder;
using testing::writeFile;

using Lines = std::vector<std::string>;

TEST(ClaudeTailLinesTest, PartialFirstLineIsDroppedUnlessTheByteBeforeIsALineFeed) {
    TempFolder temp;
    auto file = temp.path() / "t.jsonl";
    const int64_t window = 262'144;
    // 300,000 bytes; the window starts 37,856 bytes in, inside the first line.
    std::string first(40'000 - 1, 'a');
    std::string second(260'000 - 1, 'b');
    writeFile(file, first + "\n" + second + "\n");
    auto lines = tailLines(file, window);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Lines{second}));

    // The byte just before the window is the first line's line feed.
    std::string head(300'000 - window - 1, 'a');
    std::string tail(window - 1, 'c');
    writeFile(file, head + "\n" + tail + "\n");
    lines = tailLines(file, window);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Lines{tail}));

    // The window itself begins with a line feed: every line is kept.
    std::string head2(300'000 - window, 'a');
    std::string tail2(window - 2, 'd');
    writeFile(file, head2 + "\n" + tail2 + "\n");
    lines = tailLines(file, window);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (Lines{tail2}));
}

TEST(ClaudeTailLinesTest, UnterminatedLastLineIsNeverReturned) {
    TempFolder temp;
    auto file = temp.path() / "t.jsonl";
    writeFile(file, "one\r\n\n\ntwo\nthr");
    EXPECT_EQ(*tailLines(file, 1000), (Lines{"one\r", "two"}));
    appendFile(file, "ee\n");
    EXPECT_EQ(*tailLines(file, 1000), (Lines{"one\r", "two", "three"}));
    // A window with no line feed at all.
    writeFile(file, "no line feed yet");
    EXPECT_EQ(*tailLines(file, 1000), Lines{});
    writeFile(file, std::string(5000, 'x') + "\n");
    EXPECT_EQ(*tailLines(file, 100), Lines{});
}

TEST(ClaudeTailLinesTest, EmptyAndRefusedFiles) {
    TempFolder temp;
    auto file = temp.path() / "t.jsonl";
    writeFile(file, "");
    EXPECT_EQ(*tailLines(file, 100), Lines{});
    writeFile(file, "a\n");
    EXPECT_EQ(*tailLines(file, 0), Lines{});
    auto link = temp.path() / "link.jsonl";
    std::filesystem::create_symlink(file, link);
    EXPECT_FALSE(tailLines(link, 100));
    EXPECT_FALSE(tailLines(temp.path(), 100));
    EXPECT_FALSE(tailLines(temp.path() / "missing", 100));
}

TEST(ClaudeTailLinesTest, SnapshotTakesNewestTextAndTitles) {
    Lines lines = {
        R"({"type":"custom-title","customTitle":"Old title"})",
        R"({"type":"ai-title","aiTitle":"AI title"})",
        assistantLine("u1", "older text"),
        R"({"type":"custom-title","customTitle":" New title "})",
        assistantLine("u2", "", "tool_use", "Bash"),
        R"({"type":"user","message":{"content":"go"}})",
    };
    for (auto& l : lines)
        if (l.ends_with('\n')) l.pop_back();
    int64_t parsed = 0;
    auto snapshot = snapshotFromLines(lines, parsed);
    ASSERT_TRUE(snapshot.assistant);
    EXPECT_EQ(snapshot.assistant->id, "tx:u1");
    EXPECT_EQ(snapshot.assistant->text, "older text");
    EXPECT_EQ(snapshot.customTitle, "New title");
    EXPECT_EQ(snapshot.aiTitle, "AI title");
    // u2 and u1 pass the assistant test, the new custom title and the AI title their own.
    EXPECT_EQ(parsed, 4);

    int64_t none = 0;
    EXPECT_EQ(snapshotFromLines({}, none), ClaudeTranscript::Snapshot{});
    EXPECT_EQ(none, 0);
}

TEST(ClaudeTailLinesTest, LongAssistantTextKeepsItsEnd) {
    std::string text;
    while (text.size() < 5000) text += "word\u00e9 ";
    text += "END";
    Lines lines = {assistantLine("u", text)};
    lines[0].pop_back();
    int64_t parsed = 0;
    auto snapshot = snapshotFromLines(lines, parsed);
    ASSERT_TRUE(snapshot.assistant);
    const std::string& shown = snapshot.assistant->text;
    EXPECT_LE(shown.size(), 2048u);
    EXPECT_GE(shown.size(), 2045u);
    EXPECT_TRUE(shown.starts_with("\u2026"));
    EXPECT_TRUE(shown.ends_with("END"));
    EXPECT_TRUE(text.ends_with(shown.substr(3)));
}

TEST(ClaudeTailLinesTest, TitleBeyondTheWindowIsNotFound) {
    TempFolder temp;
    auto file = temp.path() / "t.jsonl";
    std::string content = R"({"type":"custom-title","customTitle":"Far away"})" "\n";
    content += fillerLine(300'000);
    content += R"({"type":"ai-title","aiTitle":"Near"})" "\n";
    writeFile(file, content);
    auto lines = tailLines(file, ClaudeTranscript::snapshotWindowBytes);
    ASSERT_TRUE(lines);
    int64_t parsed = 0;
    auto snapshot = snapshotFromLines(*lines, parsed);
    EXPECT_FALSE(snapshot.customTitle);
    EXPECT_EQ(snapshot.aiTitle, "Near");
    EXPECT_FALSE(snapshot.assistant);
}

}  // namespace
}  // namespace vazadar
