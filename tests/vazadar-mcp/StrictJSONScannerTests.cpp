// The strict scanner: request classification, escapes and surrogates, depth, member picking
// and the escaper of our own output.
#include <gtest/gtest.h>

#include "vazadar-mcp/StrictJSONScanner.hpp"

namespace vazadar::mcp {
namespace {

using Kind = ParsedRequest::Kind;

std::string nested(int levels, char open, char close) { return std::string(levels, open) + std::string(levels, close); }

TEST(StrictJSONScanner, ClassifiesRequestLines) {
    struct Case {
        std::string line;
        ParsedRequest expected;
    };
    const std::vector<Case> cases{
        {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{}})", {Kind::request, "tools/call", "7"}},
        {R"({"jsonrpc":"2.0","id": "a\u0062" ,"method":"x"})", {Kind::request, "x", R"("a\u0062")"}},
        {R"({"method":"x","id":null})", {Kind::request, "x", std::nullopt}},
        {R"({"method":"x"})", {Kind::request, "x", std::nullopt}},
        {R"({"id":1})", {Kind::request, std::nullopt, "1"}},
        {R"({"id":1,"id":{"a":[1,2]}})", {Kind::request, std::nullopt, R"({"a":[1,2]})"}},
        {R"({"me\u0074hod":"escaped key","id":-0.5e+3})", {Kind::request, "escaped key", "-0.5e+3"}},
        {"{\"method\":\"crlf\",\"id\":2}\r", {Kind::request, "crlf", "2"}},
        {R"({"params":{ }})", {Kind::request, std::nullopt, std::nullopt}},
        {R"({"params":[ ]})", {Kind::request, std::nullopt, std::nullopt}},
        {R"({"method":5,"id":1})", {Kind::invalid, {}, {}}},
        {"[1,2]", {Kind::notObject, {}, {}}},
        {R"("text")", {Kind::notObject, {}, {}}},
        {" 12 ", {Kind::notObject, {}, {}}},
        {R"({"id":1}x)", {Kind::invalid, {}, {}}},
        {R"({"id":1,})", {Kind::invalid, {}, {}}},
        {R"({'id':1})", {Kind::invalid, {}, {}}},
        {"[01]", {Kind::invalid, {}, {}}},
        {"[+1]", {Kind::invalid, {}, {}}},
        {"[1.]", {Kind::invalid, {}, {}}},
        {"[.5]", {Kind::invalid, {}, {}}},
        {"[1e]", {Kind::invalid, {}, {}}},
        {"[tru]", {Kind::invalid, {}, {}}},
        {"", {Kind::invalid, {}, {}}},
        {"   ", {Kind::invalid, {}, {}}},
        {"{\"method\":\"a\tb\"}", {Kind::invalid, {}, {}}},
        {R"({"method":"a\tb"})", {Kind::request, "a\tb", std::nullopt}},
        {R"({"method":"\x"})", {Kind::invalid, {}, {}}},
        {R"({"method":"\u12)", {Kind::invalid, {}, {}}},
        {R"({"method":"open)", {Kind::invalid, {}, {}}},
        {"{\"params\":" + nested(64, '[', ']') + "}", {Kind::request, std::nullopt, std::nullopt}},
        {"{\"params\":" + nested(65, '[', ']') + "}", {Kind::invalid, {}, {}}},
        {"{\"params\":" + std::string(62, '[') + "{\"a\":1}" + std::string(62, ']') + "}", {Kind::request, {}, {}}},
        {"{\"params\":" + std::string(63, '[') + "{\"a\":1}" + std::string(63, ']') + "}", {Kind::invalid, {}, {}}},
        {nested(65, '[', ']'), {Kind::notObject, {}, {}}},
        {nested(66, '[', ']'), {Kind::invalid, {}, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(StrictJSONScanner::parseRequest(c.line), c.expected) << c.line;
}

TEST(StrictJSONScanner, DecodesEscapesAndSurrogates) {
    struct Case {
        std::string token;
        std::optional<std::string> decoded;
    };
    const std::vector<Case> cases{
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},
        {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},
        {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0000")", std::string(1, '\0')},
        {"\"raw \xC3\xA9\"", "raw \xC3\xA9"},
        {R"("\u00G0")", std::nullopt},
        {R"("\a")", std::nullopt},
        {"\"\x01\"", std::nullopt},
        {R"("open)", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases) {
        StrictJSONScanner scanner(c.token);
        EXPECT_EQ(scanner.decodeString(), c.decoded) << c.token;
    }
}

TEST(StrictJSONScanner, PicksMembersAsRawText) {
    auto picked = StrictJSONScanner::pickMembers(
        " {\"type\" : \"welcome\" , \"protocol\":1.0,\"nested\":{\"type\":\"inner\"},\"\\u0074ype\":\"last\"}\n",
        {"type", "protocol", "code"});
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (std::map<std::string, std::string>{{"type", R"("last")"}, {"protocol", "1.0"}}));
    EXPECT_EQ(StrictJSONScanner::pickMembers("{ }", {"id"}), (std::map<std::string, std::string>{}));
    for (const char* bad : {"[]", R"({"id":1} {})", R"({"id":1,})", R"({"id" 1})", "", R"({"id":01})"})
        EXPECT_FALSE(StrictJSONScanner::pickMembers(bad, {"id"})) << bad;
    // Invalid UTF-8 in a picked value is replaced.
    auto replaced = StrictJSONScanner::pickMembers("{\"id\":\"a\xFF\"}", {"id"});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->at("id"), "\"a\xEF\xBF\xBD\"");
}

TEST(StrictJSONScanner, LiteralContentAndEscaping) {
    EXPECT_EQ(StrictJSONScanner::literalContent(R"("a\"b")"), R"(a\"b)");
    EXPECT_EQ(StrictJSONScanner::literalContent(R"("")"), "");
    EXPECT_FALSE(StrictJSONScanner::literalContent(R"(")"));
    EXPECT_FALSE(StrictJSONScanner::literalContent("12"));
    EXPECT_EQ(StrictJSONScanner::jsonEscape("q\"b\\t\tc\x01/\xC3\xA9\n\r"), "q\\\"b\\\\t\\tc/\xC3\xA9\\n\\r");
}

}  // namespace
}  // namespace vazadar::mcp
