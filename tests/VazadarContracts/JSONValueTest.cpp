#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {
namespace {

std::string nested(int depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

void expectTooDeep(const DecodeResult<JSONValue>& r) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_TRUE(r.error().codingPath.empty());
    EXPECT_EQ(r.error().description, "JSON nests deeper than 64 levels");
    EXPECT_FALSE(r.error().underlyingError);
}

void expectSyntaxError(const DecodeResult<JSONValue>& r) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_NE(r.error().description, "JSON nests deeper than 64 levels");
}

std::string nestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"k\":";
    s += "1";
    for (int i = 0; i < depth; ++i) s += "}";
    return s;
}

TEST(JSONValueTest, NestingLimit) {
    EXPECT_TRUE(JSONValue::decode(nested(64)));
    expectTooDeep(JSONValue::decode(nested(65)));
    EXPECT_TRUE(JSONValue::decode(nestedObjects(64)));
    expectTooDeep(JSONValue::decode(nestedObjects(65)));
    std::string mixed;
    for (int i = 0; i < 65; ++i) mixed += (i % 2) ? "{\"a\":" : "[";
    expectTooDeep(JSONValue::decode(mixed));  // truncated as well: the nesting error wins
    expectTooDeep(JSONValue::decode(std::string(1 << 20, '[')));
    EXPECT_EQ(JSONValue::maximumNestingDepth, 64);
    // The limit concerns levels open at once, not their total.
    std::string many = "[";
    for (int i = 0; i < 200; ++i) many += (i ? "," : "") + nested(60);
    many += "]";
    EXPECT_TRUE(JSONValue::decode(many));
}

TEST(JSONValueTest, PreScanIgnoresStringsAndGivesNoCreditForStrayClosers) {
    auto brackets = JSONValue::decode("\"" + std::string(100, '[') + "\"");
    ASSERT_TRUE(brackets);
    EXPECT_EQ(brackets->stringValue(), std::string(100, '['));

    // An escaped quotation mark keeps the string open.
    auto escaped = JSONValue::decode("[\"\\\"" + std::string(70, '[') + "\"]");
    ASSERT_TRUE(escaped) << escaped.error().message();
    EXPECT_EQ(escaped->element(0)->stringValue(), "\"" + std::string(70, '['));
    auto escapedBackslash = JSONValue::decode("[\"\\\\\"," + nested(63) + "]");
    EXPECT_TRUE(escapedBackslash);
    expectTooDeep(JSONValue::decode("[\"\\\\\"," + nested(64) + "]"));

    // A backslash outside a string does nothing to the scan; the reader rejects it.
    expectSyntaxError(JSONValue::decode("\\" + nested(3)));
    // 65 closers first: later openers still count from zero.
    expectSyntaxError(JSONValue::decode(std::string(65, ']') + nested(64)));
    expectTooDeep(JSONValue::decode(std::string(65, ']') + nested(65)));
    expectSyntaxError(JSONValue::decode(""));
    for (const char* bad : {"[1,", "[1] x", "tru", "{\"a\" 1}", "\"\xff\"", "01", "[1,]"}) {
        expectSyntaxError(JSONValue::decode(bad));
    }
    auto syntax = JSONValue::decode("[1,");
    ASSERT_FALSE(syntax);
    EXPECT_EQ(syntax.error().description, parseJSON("[1,").error().description);
    EXPECT_TRUE(syntax.error().underlyingError);
}

TEST(JSONValueTest, ScalarsDecodeToTheirCases) {
    struct Case {
        const char* text;
        JSONValue::Kind kind;
    } cases[] = {
        {"true", JSONValue::Kind::boolean}, {"1", JSONValue::Kind::number},   {"0", JSONValue::Kind::number},
        {"\"1\"", JSONValue::Kind::string}, {"null", JSONValue::Kind::null},  {"42", JSONValue::Kind::number},
        {"[]", JSONValue::Kind::array},     {"{}", JSONValue::Kind::object},  {"-0.5e3", JSONValue::Kind::number},
    };
    for (const auto& c : cases) {
        auto v = JSONValue::decode(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->kind(), c.kind) << c.text;
    }
    EXPECT_EQ(JSONValue::decode("1")->numberValue(), 1.0);
    EXPECT_FALSE(JSONValue::decode("1")->boolValue());
    EXPECT_FALSE(JSONValue::decode("true")->numberValue());
    EXPECT_NE(*JSONValue::decode("1"), JSONValue(true));
    EXPECT_NE(*JSONValue::decode("1"), JSONValue("1"));
    EXPECT_TRUE(JSONValue::decode("null")->isNull());
    EXPECT_FALSE(JSONValue(false).isNull());
    // Large integers keep a double's precision.
    EXPECT_EQ(JSONValue::decode("18446744073709551615")->numberValue(), 18446744073709551616.0);
}

TEST(JSONValueTest, IntValue) {
    struct Case {
        JSONValue value;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {9223372036854775808.0, std::nullopt},
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()},
        {std::nextafter(9223372036854775808.0, 0.0), 9223372036854774784},
        {std::nextafter(-9223372036854775808.0, -1e19), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {JSONValue("5"), std::nullopt},
        {JSONValue(true), std::nullopt},
        {-0.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.intValue(), c.expected);
}

TEST(JSONValueTest, Lookups) {
    auto v = *JSONValue::decode(R"({"a":[10,"x",null],"b":{"c":true},"s":"t"})");
    EXPECT_EQ(v.member("s")->stringValue(), "t");
    EXPECT_EQ(v.member("b")->member("c")->boolValue(), true);
    EXPECT_EQ(v.member("missing"), nullptr);
    const JSONValue& a = *v.member("a");
    EXPECT_EQ(a.element(0)->intValue(), 10);
    EXPECT_TRUE(a.element(2)->isNull());
    EXPECT_EQ(a.element(-1), nullptr);
    EXPECT_EQ(a.element(3), nullptr);
    EXPECT_EQ(a.member("0"), nullptr);
    EXPECT_EQ(v.element(0), nullptr);
    EXPECT_EQ(a.arrayValue()->size(), 3u);
    EXPECT_EQ(v.objectValue()->size(), 3u);
    EXPECT_EQ(v.arrayValue(), nullptr);
    EXPECT_EQ(a.objectValue(), nullptr);
    EXPECT_FALSE(a.stringValue());
}

TEST(JSONValueTest, EqualityAndHashing) {
    EXPECT_EQ(JSONValue(-0.0), JSONValue(0.0));
    EXPECT_EQ(hashValue(JSONValue(-0.0)), hashValue(JSONValue(0.0)));
    const JSONValue nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NE(nan, nan);
    auto ab = *JSONValue::decode(R"({"a":1,"b":[1,2,{"x":null}]})");
    auto ba = *JSONValue::decode(R"({"b":[1,2,{"x":null}],"a":1})");
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(hashValue(ab), hashValue(ba));
    EXPECT_NE(ab, *JSONValue::decode(R"({"a":1,"b":[2,1,{"x":null}]})"));
    EXPECT_NE(ab, *JSONValue::decode(R"({"a":1})"));
    EXPECT_NE(JSONValue(JSONValue::Array{}), JSONValue(JSONValue::Object{}));
    EXPECT_NE(hashValue(JSONValue(JSONValue::Array{})), hashValue(JSONValue(JSONValue::Object{})));
    EXPECT_NE(JSONValue(), JSONValue(false));
}

TEST(JSONValueTest, SortedJSONData) {
    JSONValue::Object inner;
    inner.emplace("z", 1);
    inner.emplace("y", "a/b");
    JSONValue::Object outer;
    outer.emplace("b", JSONValue(JSONValue::Array{JSONValue(inner), nullptr, 2.5, false}));
    outer.emplace("a", "http://x/y");
    auto bytes = JSONValue(outer).sortedJSONData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, R"({"a":"http://x/y","b":[{"y":"a/b","z":1},null,2.5,false]})");

    auto decoded = JSONValue::decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, JSONValue(outer));
    EXPECT_EQ(*decoded->sortedJSONData(), *bytes);

    EXPECT_FALSE(JSONValue(std::numeric_limits<double>::infinity()).sortedJSONData());
    EXPECT_FALSE(JSONValue(JSONValue::Array{JSONValue(std::nan(""))}).sortedJSONData());
    EXPECT_EQ(*JSONValue().sortedJSONData(), "null");
}

TEST(JSONValueTest, MemberOfLargerDocumentAndTreeConversion) {
    // A member is not pre-scanned by itself; the enclosing document is.
    auto doc = parseJSON(R"({"payload":{"k":[1,{"d":"e"}]},"n":3})");
    ASSERT_TRUE(doc);
    auto payload = JSONIn(*doc).decode<JSONValue>("payload");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->member("k")->element(1)->member("d")->stringValue(), "e");
    EXPECT_EQ(toJSON(*payload), (*doc)["payload"]);
    EXPECT_EQ(*JSONValue::fromJSON((*doc)["payload"]), *payload);

    // Unsupported tree values are refused at the value's path.
    JSON binary = {{"x", JSON::binary({1, 2, 3})}};
    auto bad = JSONIn(binary, {CodingKey::key("root")}).decode<JSONValue>("x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().description, "Unsupported JSON value");
    EXPECT_EQ(codingPathString(bad.error().codingPath), "root.x");
    JSON wrapped = {{"x", JSON::array({1, JSON::binary({1})})}};
    auto badNested = JSONIn(wrapped).decode<JSONValue>("x");
    ASSERT_FALSE(badNested);
    EXPECT_EQ(codingPathString(badNested.error().codingPath), "x");
}

TEST(JSONValueTest, DeepTreesConvertWithoutRecursion) {
    // Built in code, far deeper than any decoded document may be.
    JSON deep = JSON::array();
    JSON* cursor = &deep;
    for (int i = 0; i < 200000; ++i) {
        cursor->push_back(JSON::array());
        cursor = &cursor->back();
    }
    auto value = fromJSON(JSONIn(deep), JSONTag<JSONValue>{});
    ASSERT_TRUE(value);
    JSON back = toJSON(*value);
    EXPECT_TRUE(back.is_array());
    // Copies share the tree; dropping both frees it without nested destructor calls.
    JSONValue copy = *value;
    EXPECT_EQ(copy.arrayValue(), value->arrayValue());
    *value = JSONValue();
    copy = JSONValue(1);
    JSONValue moved = JSONValue(JSONValue::Array{1, 2});
    JSONValue target = std::move(moved);
    EXPECT_TRUE(moved.isNull());  // NOLINT: moved-from values are null by contract
    EXPECT_EQ(target.arrayValue()->size(), 2u);
}

}  // namespace
}  // namespace vazadar
