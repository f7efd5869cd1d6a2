#include "Vazadar/VazadarApp/Text/PopoverText.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ScopedEnvironment.hpp"

namespace vazadar {
namespace {

using namespace PopoverText;

TEST(PopoverTextTest, RelativeAges) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {{59.9, "just now"}, {60, "1 min ago"},  {3599, "59 min ago"}, {3600, "1 h ago"},
                          {7199, "1 h ago"},   {-5, "just now"},   {172800, "48 h ago"}, {0.0 / 0.0, "just now"}};
    for (const auto& c : cases) EXPECT_EQ(relativeAgeText(c.seconds), c.text) << c.seconds;
}

TEST(PopoverTextTest, Countdowns) {
    struct Case {
        bool running;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {true, 0, "0:00"},     {true, 7.9, "0:07"},   {true, 65, "1:05"},  {true, 3599, "59:59"}, {true, 3600, "1h"},
        {true, -3, "0:00"},    {false, 59, "59s"},    {false, 60, "1m"},   {false, 3599, "59m"},  {false, 86399, "23h"},
        {false, 86400, "1d"},  {false, 172800, "2d"}, {false, -1, "0s"},
    };
    for (const auto& c : cases) EXPECT_EQ(countdownText(c.running, c.seconds), c.text) << c.running << " " << c.seconds;
}

TEST(PopoverTextTest, HookListenerNeverShowsTheSocketPath) {
    EXPECT_EQ(hookListenerDescription(std::nullopt), "not listening");
    EXPECT_EQ(hookListenerDescription(HookEndpoint::unixSocket("/run/user/1000/vazadar/hooks.sock")),
              "private socket on this computer");
    EXPECT_EQ(hookListenerDescription(HookEndpoint::tcp(47800)), "127.0.0.1:47800");
    EXPECT_EQ(hookListenerDescription(HookEndpoint::tcp(0)), "127.0.0.1:0");
}

TEST(PopoverTextTest, LineHelpers) {
    struct Case {
        const char* text;
        const char* first;
        const char* last;
        const char* word;
        const char* rest;
    };
    const Case cases[] = {
        {"\n\n  hello  \nworld", "hello", "world", "hello", ""},
        {"", "", "", "", ""},
        {"first\nlast  \n   \n", "first", "last", "first", ""},
        {" \n\t", "", "", "", ""},
        {"Read", "Read", "Read", "Read", ""},
        {"  Edit\tfile.txt  \nmore", "Edit\tfile.txt", "more", "Edit", "file.txt"},
        {"Bash  ls -la", "Bash  ls -la", "Bash  ls -la", "Bash", "ls -la"},
        // CR LF is one break; U+0085, U+2028 and U+2029 break lines too; VT and FF as well.
        {"a\r\nb", "a", "b", "a", ""},
        {"one\xC2\x85two", "one", "two", "one", ""},
        {"one\xE2\x80\xA8two\xE2\x80\xA9three", "one", "three", "one", ""},
        {"a\vb\fc", "a", "c", "a", ""},
        // No-break space and ideographic space trim; a zero-width space is not white space.
        {"\xC2\xA0word\xE3\x80\x80", "word", "word", "word", ""},
        {"\xE2\x80\x8Bword", "\xE2\x80\x8Bword", "\xE2\x80\x8Bword", "\xE2\x80\x8Bword", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstLine(c.text), c.first) << c.text;
        EXPECT_EQ(lastNonEmptyLine(c.text), c.last) << c.text;
        EXPECT_EQ(splitLeadingWord(c.text), (std::pair<std::string, std::string>{c.word, c.rest})) << c.text;
    }
    EXPECT_EQ(lines("a\r\n\r\nb\n"), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_EQ(lineCount("a\r\n\r\nb\n\xE2\x80\xA9" "c"), 3u);
}

TEST(PopoverTextTest, HomeFolderAbbreviatesToTilde) {
    testing::ScopedEnvironment home("HOME", "/home/ada");
    EXPECT_EQ(abbreviatingWithTilde("/home/ada"), "~");
    EXPECT_EQ(abbreviatingWithTilde("/home/ada/src/app"), "~/src/app");
    EXPECT_EQ(abbreviatingWithTilde("/home/adam/src"), "/home/adam/src");
    EXPECT_EQ(abbreviatingWithTilde("/tmp"), "/tmp");
}

}  // namespace
}  // namespace vazadar
