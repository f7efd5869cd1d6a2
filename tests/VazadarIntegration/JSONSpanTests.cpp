#include <gtest/gtest.h>

#include "VazadarIntegration/Core/JSONSpan.hpp"

using namespace vazadar;

TEST(JSONSpan, RefusesWithTheOffsetWhereReadingStopped) {
    struct Case {
        std::string text;
        int64_t offset;
    };
    const Case cases[] = {
        {"", 0},
        {"  \n", 3},
        {"{} x", 3},
        {"[1,]", 3},
        {"{\"a\":1,}", 7},
        {"[1 2]", 3},
        {"01", 1},
        {"-", 1},
        {"1.", 2},
        {"1e+", 3},
        {"tru", 0},
        {"[nul]", 1},
        {"{a:1}", 1},
        {"{\"a\" 1}", 5},
        {"\"a\tb\"", 2},
        {"\"\\x\"", 2},
        {"\"\\u12g4\"", 3},
        {"\"\\u12\"", 3},
        {"\"abc", 4},
        {"\"\\", 2},
        {"\xef\xbb\xbf{}", 0},
        {"[1", 2},
    };
    for (const auto& c : cases) {
        auto parsed = JSONSpan::parse(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error().offset, c.offset) << c.text;
    }
}

TEST(JSONSpan, RecordsByteRangesAndKeyStarts) {
    const std::string text = "{\"a\":1,\"a\":2, \"s\" : \"x\\u00e9\" ,\"e\":[ ],\"o\":{}}";
    auto root = JSONSpan::parse(text);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->start, 0);
    EXPECT_EQ(root->end, static_cast<int64_t>(text.size()));
    ASSERT_EQ(root->members.size(), 5u);
    EXPECT_EQ(root->members[0].keyStart, 1);
    EXPECT_EQ(root->members[1].keyStart, 7);
    EXPECT_EQ(root->members[0].value.start, 5);
    EXPECT_EQ(root->members[0].value.end, 6);
    EXPECT_EQ(root->member("a")->value.start, 5);
    const auto& s = root->members[2];
    EXPECT_EQ(s.keyStart, 14);
    EXPECT_EQ(s.value.kind, JSONSpan::Kind::string);
    EXPECT_EQ(s.value.text, "x\xc3\xa9");
    EXPECT_EQ(text.substr(static_cast<size_t>(s.value.start), static_cast<size_t>(s.value.end - s.value.start)),
              "\"x\\u00e9\"");
    const auto& e = root->members[3].value;
    EXPECT_EQ(e.kind, JSONSpan::Kind::array);
    EXPECT_TRUE(e.elements.empty());
    EXPECT_EQ(text.substr(static_cast<size_t>(e.start), static_cast<size_t>(e.end - e.start)), "[ ]");
}

TEST(JSONSpan, DecodesStrings) {
    struct Case {
        std::string json;
        std::string decoded;
    };
    const Case cases[] = {
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},
        {"\"\\ud83d\\u0041\"", "\xef\xbf\xbd" "A"},
        {"\"\\ude00\"", "\xef\xbf\xbd"},
        {"\"a\xff\"", "a\xef\xbf\xbd"},
        {"\"\\/\\\\\\\"\\b\\f\\n\\r\\t\"", "/\\\"\b\f\n\r\t"},
    };
    for (const auto& c : cases) {
        auto parsed = JSONSpan::parse(c.json);
        ASSERT_TRUE(parsed) << c.json;
        EXPECT_EQ(parsed->text, c.decoded) << c.json;
    }
    for (const char* scalar : {"1", "-0.5e+3", "true", "null", "\"s\""}) EXPECT_TRUE(JSONSpan::parse(scalar)) << scalar;
}

TEST(JSONSpan, DepthLimit) {
    const std::string deep = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(JSONSpan::parse(deep));
    const std::string tooDeep = std::string(256, '[') + "1" + std::string(256, ']');
    auto parsed = JSONSpan::parse(tooDeep);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().offset, 256);
}

TEST(JSONSpanEdits, IndentationProbe) {
    const std::string text = "{\r\n  \"a\": 1,\n\t\"b\": 2, \"c\": 3}";
    EXPECT_EQ(JSONSpanEdits::indentation(text, 0), std::nullopt);
    EXPECT_EQ(JSONSpanEdits::indentation(text, 5), "  ");
    EXPECT_EQ(JSONSpanEdits::indentation(text, 14), "\t");
    EXPECT_EQ(JSONSpanEdits::indentation(text, 23), std::nullopt);
    EXPECT_EQ(JSONSpanEdits::indentation("  x", 2), std::nullopt);
    EXPECT_EQ(JSONSpanEdits::reindented("a\nb\n\nc", "  "), "a\n  b\n  \n  c");
    EXPECT_EQ(JSONSpanEdits::reindented("a\nb", ""), "a\nb");
}

TEST(JSONSpanEdits, RemovalRanges) {
    const std::vector<int64_t> starts = {10, 20, 30, 40}, ends = {15, 25, 35, 45};
    using R = JSONSpanEdits::Range;
    struct Case {
        std::set<size_t> removing;
        std::vector<R> ranges;
    };
    const Case cases[] = {
        {{1, 3}, {{15, 25}, {35, 45}}},
        {{0, 1}, {{10, 30}}},
        {{0, 1, 2, 3}, {{10, 45}}},
        {{0, 2}, {{10, 20}, {25, 35}}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(JSONSpanEdits::removalRanges(starts, ends, c.removing), c.ranges);
    EXPECT_TRUE(JSONSpanEdits::removalRanges({}, {}, {0}).empty());
    EXPECT_EQ(JSONSpanEdits::applyRemovals("[1, 2, 3]", {{1, 4}, {5, 8}}), "[2]");
    EXPECT_EQ(JSONSpanEdits::applyInsertions("[1]", {{2, ", 2"}, {1, "0, "}}), "[0, 1, 2]");
}
