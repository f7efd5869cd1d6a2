#include "Vazadar/VazadarApp/DetailTiles/FocusMarkdown.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

using namespace FocusMarkdown;

Span plain(std::string t) { return {std::move(t)}; }
Span bold(std::string t) { return {std::move(t), true, false, false}; }
Span italic(std::string t) { return {std::move(t), false, true, false}; }
Span code(std::string t) { return {std::move(t), false, false, true}; }
Block para(std::vector<Span> s, bool brk = false) { return {Kind::paragraph(), std::move(s), brk}; }

std::string describe(const std::vector<Block>& blocks) {
    std::string out;
    for (const auto& b : blocks) {
        out += "[" + std::to_string(int(b.kind.tag)) + " l" + std::to_string(b.kind.level) + " " + b.kind.marker +
               " d" + std::to_string(b.kind.depth) + (b.breakBefore ? " brk" : "") + "]";
        for (const auto& s : b.spans)
            out += " '" + s.text + "'" + (s.bold ? "B" : "") + (s.italic ? "I" : "") + (s.code ? "C" : "");
        out += "\n";
    }
    return out;
}

TEST(FocusMarkdown, Blocks) {
    struct Case {
        std::string text;
        std::vector<Block> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"\n  \n\t\n", {}},
        {"a\nb", {para({plain("a")}), para({plain("b")})}},
        {"a\n\n\nb", {para({plain("a")}), para({plain("b")}, true)}},
        {"\n\na", {para({plain("a")})}},
        {"x\n```sh\n  let a\n\n```\ny",
         {para({plain("x")}), {Kind::code(), {code("  let a")}, true}, {Kind::code(), {code(" ")}, false},
          para({plain("y")}, true)}},
        {"```\nopen", {{Kind::code(), {code("open")}, false}}},
        {"a\n---\n***\n___\n-*_\nb", {para({plain("a")}), para({plain("b")}, true)}},
        {"--", {para({plain("--")})}},
        {"- - -", {{Kind::item("\u2022", 0), {plain("- -")}, false}}},
        {"### Title", {{Kind::heading(3), {plain("Title")}, false}}},
        {"#Title\n####### x\n# ", {para({plain("#Title")}), para({plain("####### x")}), para({plain("#")})}},
        {"- a\n* a\n+ a",
         {{Kind::item("\u2022", 0), {plain("a")}, false}, {Kind::item("\u2022", 0), {plain("a")}, false},
          {Kind::item("\u2022", 0), {plain("a")}, false}}},
        {"  - a\n\t- a\n        - a",
         {{Kind::item("\u2022", 1), {plain("a")}, false}, {Kind::item("\u2022", 2), {plain("a")}, false},
          {Kind::item("\u2022", 3), {plain("a")}, false}}},
        {"12) x", {{Kind::item("12.", 0), {plain("x")}, false}}},
        {"1234. x\n1.x", {para({plain("1234. x")}), para({plain("1.x")})}},
        {"a\r\nb", {para({plain("a\r\nb")})}},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(parse(c.text)), describe(c.expected)) << c.text;
}

TEST(FocusMarkdown, InlineSpans) {
    struct Case {
        std::string line;
        std::vector<Span> expected;
    };
    const Case cases[] = {
        {"a `b` c", {plain("a "), code("b"), plain(" c")}},
        {"a**b**c", {plain("a"), bold("b"), plain("c")}},
        {"snake_case_name", {plain("snake_case_name")}},
        {"a * b * c", {plain("a * b * c")}},
        {"(_x_)", {plain("("), italic("x"), plain(")")}},
        {"*a *", {plain("*a *")}},
        {"** b**", {plain("** b**")}},
        {"[docs](see-here) now", {plain("docs"), plain(" now")}},
        {"[docs](x", {plain("[docs](x")}},
        {"[a]", {plain("[a]")}},
        {"``", {plain("``")}},
        {"****", {plain("****")}},
        {"[](x)", {plain("[](x)")}},
        {"`a*b*` *c*", {code("a*b*"), plain(" "), italic("c")}},
        {"__x__ _y_", {bold("x"), plain(" "), italic("y")}},
        {"caf\u00e9_x_", {plain("caf\u00e9_x_")}},
    };
    for (const auto& c : cases) EXPECT_EQ(spans(c.line), c.expected) << c.line;
}

TEST(FocusMarkdown, ToolBlocks) {
    EXPECT_EQ(toolBlock("\u203A Bash  ls -la"), (Block{Kind::tool(), {bold("Bash"), plain(" ls -la")}, false}));
    EXPECT_EQ(toolBlock("Read"), (Block{Kind::tool(), {bold("Read")}, false}));
    EXPECT_EQ(toolBlock("  Edit\tsrc/a.cpp  "), (Block{Kind::tool(), {bold("Edit"), plain(" src/a.cpp")}, false}));
}

TEST(FocusMarkdown, LongLinesKeepEveryCharacter) {
    std::string line;
    for (size_t i = 0; i < lineCharacterLimit; ++i) line += i % 2 ? "*" : "a";
    line += "*tail*";
    const auto out = spans(line);
    std::string joined;
    for (const auto& s : out) joined += s.text;
    EXPECT_EQ(joined.size() + 2 * std::count_if(out.begin(), out.end(), [](const Span& s) { return s.italic; }),
              line.size());
    EXPECT_TRUE(out.back().text.ends_with("*tail*"));
}

}  // namespace
}  // namespace vazadar
