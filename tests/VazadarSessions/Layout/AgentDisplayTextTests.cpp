#include <gtest/gtest.h>

#include <chrono>

#include "VazadarSessions/Layout/AgentDisplayText.hpp"
#include "tests/VazadarSessions/Layout/LayoutTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::layouttest;

TEST(AgentDisplayText, Lines) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"## Title", "Title"},
        {"####### seven", "####### seven"},
        {"#", "#"},
        {"#nospace", "#nospace"},
        {"> # Quoted heading", "Quoted heading"},
        {">text", ">text"},
        {"# > ## mixed", "mixed"},
        {"**bold** and __bold__", "bold and bold"},
        {"*it* and _it_", "it and it"},
        {"***all six***", "all six"},
        {"snake_case_name", "snake_case_name"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"*opener only", "*opener only"},
        {"use `a*b*c` here", "use a*b*c here"},
        {"keep ``co`de`` ticks", "keep ``co`de`` ticks"},
        {"never `closed *x* here", "never `closed *x* here"},
        {"see [docs](https://x.y/z) now", "see docs now"},
        {"[](target) and [label]()", "[](target) and [label]()"},
        {"![image](a.png)", "![image](a.png)"},
        {"[**bold link**](u)", "bold link"},
        {"\\*escaped\\*", "\\*escaped\\*"},
        {"  indented  *x*  ", "  indented  x  "},
        {"[a `](` b](c)", "a ]( b"},
        {"caf\xC3\xA9 *\xC3\xA9t\xC3\xA9*", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
        {"a\rb *c*", "a\rb c"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(AgentDisplayText::plainText(in), out) << in;
}

TEST(AgentDisplayText, FencesAndLineCount) {
    const std::string fenced = "```swift\n# not a heading\n**kept**\n```\n**gone**";
    EXPECT_EQ(AgentDisplayText::plainText(fenced), "```swift\n# not a heading\n**kept**\n```\ngone");
    const std::string four = "````\n```\n*still code*\n````\n*x*";
    EXPECT_EQ(AgentDisplayText::plainText(four), "````\n```\n*still code*\n````\nx");
    EXPECT_EQ(AgentDisplayText::plainText("``` a`b\n*x*"), "``` a`b\nx");  // a backtick in the rest: no fence
    EXPECT_EQ(AgentDisplayText::plainText("    ```\n*x*"), "    ```\nx");
    EXPECT_EQ(AgentDisplayText::plainText("one\n\n*three*\n"), "one\n\nthree\n");
    EXPECT_EQ(AgentDisplayText::plainText(""), "");
}

TEST(AgentDisplayText, Snapshots) {
    auto s = session("a", 0);
    s.messageText = "**hi**";
    auto plain = session("b", 1);
    auto sub = subagent("x", 0, s.uid());
    sub.messageText = "`code`";
    plain.subagents = {sub};
    auto out = AgentDisplayText::displaySnapshots(std::vector{s, plain});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].messageText, "hi");
    EXPECT_FALSE(out[1].messageText);
    EXPECT_EQ(out[1].subagents[0].messageText, "code");
}

// Adversarial lines must stay linear: a quadratic scan of 200,000 scalars would take minutes.
TEST(AgentDisplayText, AdversarialLinesStayLinear) {
    const size_t n = 200000;
    std::vector<std::string> lines{std::string(n, '['), std::string(n, '`'), std::string(n / 2, '`') + "x",
                                   [&] {
                                       std::string s;
                                       for (size_t i = 0; i < n / 4; ++i) s += "[a](";
                                       return s;
                                   }(),
                                   [&] {
                                       std::string s;
                                       for (size_t i = 0; i < n / 3; ++i) s += "` `";
                                       return s;
                                   }(),
                                   [&] {
                                       std::string s;
                                       for (size_t i = 0; i < n / 2; ++i) s += "*a";
                                       return s;
                                   }()};
    for (const auto& line : lines) {
        const auto out = AgentDisplayText::plainText(line);
        EXPECT_LE(out.size(), line.size());
    }
}
