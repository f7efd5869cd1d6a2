// Byte-level rollout reading: first lines, where a long transcript is resumed, and appended
// bytes split into lines across reads.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexRolloutFile.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;

std::vector<std::string> readAll(const std::filesystem::path& path, CodexRolloutTail& tail, size_t maxLine = 1 << 20) {
    std::vector<std::string> lines;
    auto size = CodexRolloutFile::identity(path)->size;
    CodexRolloutFile::readAppended(path, tail, size, maxLine, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(CodexRolloutFileTest, FirstLine) {
    TempFolder folder("cxf");
    testing::writeFile(folder / "a", "{\"first\":1}\nsecond\n");
    EXPECT_EQ(CodexRolloutFile::readFirstLine(folder / "a", 100), "{\"first\":1}");
    testing::writeFile(folder / "b", std::string(70000, 'x') + "\n");
    EXPECT_EQ(CodexRolloutFile::readFirstLine(folder / "b", 100000)->size(), 70000u);
    EXPECT_FALSE(CodexRolloutFile::readFirstLine(folder / "b", 65535));
    testing::writeFile(folder / "c", "no newline yet");
    EXPECT_FALSE(CodexRolloutFile::readFirstLine(folder / "c", 100));
    EXPECT_FALSE(CodexRolloutFile::readFirstLine(folder / "missing", 100));
}

TEST(CodexRolloutFileTest, LinesSplitAcrossReadsAndOverlongLines) {
    TempFolder folder("cxf");
    auto path = folder / "r";
    CodexRolloutTail tail;
    testing::writeFile(path, "one\ntw");
    EXPECT_EQ(readAll(path, tail), std::vector<std::string>{"one"});
    EXPECT_EQ(tail.partial, "tw");
    testing::appendFile(path, "o\n" + std::string(50, 'x'));
    EXPECT_EQ(readAll(path, tail, 40), std::vector<std::string>{"two"});
    EXPECT_TRUE(tail.skippingLine);
    EXPECT_TRUE(tail.partial.empty());
    testing::appendFile(path, std::string(30, 'y') + "\nthree\n");
    EXPECT_EQ(readAll(path, tail, 40), std::vector<std::string>{"three"});
    EXPECT_FALSE(tail.skippingLine);
    EXPECT_EQ(tail.offset, CodexRolloutFile::identity(path)->size);
}

TEST(CodexRolloutFileTest, MoreThanOneWindowIsReadInSeveralSteps) {
    TempFolder folder("cxf");
    auto path = folder / "r";
    std::string line = std::string(1023, 'x') + "\n";
    std::string content;
    content.reserve(CodexRolloutFile::readWindow + (1 << 20));
    while (content.size() < CodexRolloutFile::readWindow + (1 << 20)) content += line;
    testing::writeFile(path, content);
    CodexRolloutTail tail;
    size_t lines = 0;
    auto count = [&](std::string_view) { ++lines; };
    EXPECT_TRUE(CodexRolloutFile::readAppended(path, tail, content.size(), 4096, count));
    EXPECT_EQ(tail.offset, CodexRolloutFile::readWindow);
    EXPECT_FALSE(CodexRolloutFile::readAppended(path, tail, content.size(), 4096, count));
    EXPECT_EQ(lines, content.size() / line.size());
}

TEST(CodexRolloutFileTest, ResumeOffsetFindsTheLastTurnBoundary) {
    TempFolder folder("cxf");
    const std::string started = R"({"type":"event_msg","payload":{"type":"task_started"}})";
    auto path = folder / "r";
    std::string head = "{\"meta\":1}\n";
    std::string body = head + "a\n" + started + "\nb\nc\n";
    testing::writeFile(path, body);
    EXPECT_EQ(CodexRolloutFile::resumeOffset(path, body.size(), head.size()), head.size() + 2);
    // No marker above the minimum: from the minimum.
    std::string plain = head + "a\nb\n";
    testing::writeFile(path, plain);
    EXPECT_EQ(CodexRolloutFile::resumeOffset(path, plain.size(), head.size()), head.size());
    EXPECT_EQ(CodexRolloutFile::resumeOffset(path, 5, 9), 9u);

    // A marker cut by the border of two 1 MiB search windows is still found.
    const uint64_t window = CodexRolloutFile::searchWindow;
    std::string big = head;
    const std::string marker = R"("type":"task_complete")";
    uint64_t size = 3 * window;
    uint64_t markerAt = size - window - 10;  // starts 10 bytes before the last window
    std::string line = "{" + std::string(markerAt - head.size() - 100 - 1, ' ');
    big += std::string(99, 'z') + "\n" + line + marker;
    big += std::string(size - big.size() - 1, ' ') + "\n";
    ASSERT_EQ(big.size(), size);
    ASSERT_EQ(big.find(marker), markerAt);
    testing::writeFile(path, big);
    EXPECT_EQ(CodexRolloutFile::resumeOffset(path, size, head.size()), head.size() + 100);

    // A marker on a line that starts two windows further back: the line's start, found by
    // searching back past the window.
    std::string longLine = head + "{" + std::string(2 * window, 'q') + marker + std::string(window / 2, 'r') + "\n";
    testing::writeFile(path, longLine);
    EXPECT_EQ(CodexRolloutFile::resumeOffset(path, longLine.size(), head.size()), head.size());
}

}  // namespace
}  // namespace vazadar
