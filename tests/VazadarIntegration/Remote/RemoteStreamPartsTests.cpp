#include <gtest/gtest.h>

#include "VazadarIntegration/Remote/RemoteEventBudget.hpp"
#include "VazadarIntegration/Remote/RemoteLineSplitter.hpp"
#include "VazadarIntegration/Remote/RemoteStreamBackoff.hpp"

using namespace vazadar;

namespace {

struct Split {
    RemoteLineSplitter splitter{16};
    std::vector<std::string> lines;
    int dropped = 0;
    void feed(std::string_view bytes) {
        splitter.feed(
            bytes,
            [&](std::string_view line) {
                lines.emplace_back(line);
                return true;
            },
            [&] { ++dropped; });
    }
};

TEST(RemoteLineSplitterTest, LinesAcrossReads) {
    Split split;
    split.feed("one\r\ntw");
    split.feed("o\n\r\n\nthree");
    EXPECT_EQ(split.lines, (std::vector<std::string>{"one", "two"}));
    split.feed("\n");
    EXPECT_EQ(split.lines.back(), "three");
    EXPECT_EQ(split.dropped, 0);
}

TEST(RemoteLineSplitterTest, OverLongLinesAreDroppedOnceAndSkippedToTheirEnd) {
    Split split;
    split.feed(std::string(16, 'a') + "\n");  // exactly the limit
    EXPECT_EQ(split.lines, (std::vector<std::string>{std::string(16, 'a')}));
    split.feed(std::string(10, 'b'));
    split.feed(std::string(7, 'b'));  // 17 bytes: over
    split.feed(std::string(100, 'b'));
    split.feed("bbb\nafter\n");
    EXPECT_EQ(split.dropped, 1);
    EXPECT_EQ(split.lines.back(), "after");
    split.feed(std::string(20, 'c') + "\nnext\n");
    EXPECT_EQ(split.dropped, 2);
    EXPECT_EQ(split.lines.back(), "next");
}

TEST(RemoteLineSplitterTest, StopsWhenTold) {
    RemoteLineSplitter splitter;
    std::vector<std::string> lines;
    splitter.feed("a\nb\nc\n", [&](std::string_view line) {
        lines.emplace_back(line);
        return line != "b";
    }, {});
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(RemoteEventBudgetTest, LinesAndBytesPerWindow) {
    RemoteEventBudget budget;
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(budget.admit(10, 100.5));
    EXPECT_FALSE(budget.admit(10, 101.49));  // the 129th line of the window
    EXPECT_TRUE(budget.admit(10, 101.5));    // a new window
    EXPECT_TRUE(budget.admit(RemoteEventBudget::maxBytes - 10, 101.6));
    EXPECT_FALSE(budget.admit(1, 101.7));    // past 4 MiB
    EXPECT_TRUE(budget.admit(1, 103));
    EXPECT_FALSE(budget.admit(RemoteEventBudget::maxBytes, 103.1));
}

TEST(RemoteStreamBackoffTest, DoublesAndResetsAfterALongRun) {
    RemoteStreamBackoff backoff;
    std::vector<double> delays;
    for (int i = 0; i < 8; ++i) delays.push_back(backoff.delayAfter(0.5));
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60}));
    EXPECT_EQ(backoff.delayAfter(30), 1);
    EXPECT_EQ(backoff.delayAfter(1), 2);
}

}  // namespace
