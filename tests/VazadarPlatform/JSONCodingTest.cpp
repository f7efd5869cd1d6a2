#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

namespace {
std::string nested(int levels, char open = '[', char close = ']') {
    return std::string(levels, open) + std::string(levels, close);
}
}  // namespace

TEST(JSONNestingScan, CountsOnlyOpenBracketsOutsideStrings) {
    struct Case {
        std::string bytes;
        bool tooDeep;
    } cases[] = {
        {nested(64), false},
        {nested(65), true},
        {nested(65, '{', '}'), true},
        {"[\"" + std::string(100, '[') + "\"]", false},
        {"[\"\\\"" + std::string(100, '[') + "\"]", false},   // escaped quote keeps the string open
        {std::string(65, ']') + nested(64), false},           // closers give no credit
        {std::string(65, '['), true},                          // truncated but too deep
        {"", false},
        {"\\" + nested(64), false},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonNestsDeeperThan(c.bytes, 64), c.tooDeep) << c.bytes.substr(0, 40);
}

TEST(JSONDocument, NestingErrorWinsOverSyntaxError) {
    auto r = parseJSON(std::string(65, '[') + "1,");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_TRUE(r.error().codingPath.empty());
    EXPECT_EQ(r.error().description, "JSON nests deeper than 64 levels");
    EXPECT_FALSE(r.error().underlyingError);

    auto bad = parseJSON("{\"a\":");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().description, "The given data was not valid JSON.");
    EXPECT_FALSE(parseJSON(""));
}

TEST(JSONEncoding, SortedCompactSlashUnescapedAndNonFiniteFails) {
    JSON j = JSON::object();
    j["b"] = "a/b";
    j["a"] = JSON::array({1, 2.5, 3.0, -0.0});
    j["c"] = JSON::object();
    auto out = encodeJSON(j);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, R"({"a":[1,2.5,3,-0],"b":"a/b","c":{}})");

    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        JSON k = JSON::object();
        k["x"] = JSON::array({1, bad});
        auto r = encodeJSON(k);
        ASSERT_FALSE(r);
        ASSERT_EQ(r.error().codingPath.size(), 2u);
        EXPECT_EQ(r.error().codingPath[0].stringValue, "x");
        EXPECT_EQ(r.error().codingPath[1].intValue, 1);
    }
}

TEST(JSONEncoding, EscapedSlashesOnlyWhereAsked) {
    JSON j = JSON::object();
    j["a/b"] = JSON::array({"x/y", "q\"/\\", "//"});
    j["n"] = 1;
    EXPECT_EQ(*encodeJSON(j), R"({"a/b":["x/y","q\"/\\","//"],"n":1})");
    auto escaped = encodeJSON(j, {.escapeSlashes = true});
    ASSERT_TRUE(escaped);
    EXPECT_EQ(*escaped, R"({"a\/b":["x\/y","q\"\/\\","\/\/"],"n":1})");
    // The escaped text reads back as the same values.
    EXPECT_EQ(*parseJSON(*escaped), j);
}

TEST(JSONEncoding, DeepTreesDoNotOverflowTheStack) {
    JSON root = JSON::array();
    JSON* cur = &root;
    for (int i = 0; i < 100000; ++i) {
        cur->push_back(JSON::array());
        cur = &(*cur)[0];
    }
    auto out = encodeJSON(root);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 2u * 100001);
}

TEST(JSONDecoding, ErrorKindsAndPaths) {
    auto doc = parseJSON(R"({"s":"x","n":null,"i":1.5,"big":3000000000,"arr":[1,"two"],"obj":{"k":true}})");
    ASSERT_TRUE(doc);
    JSONIn in(*doc);

    EXPECT_EQ(*in.decode<std::string>("s"), "x");
    EXPECT_EQ(in.decode<std::string>("missing").error().kind, DecodeError::Kind::keyNotFound);
    EXPECT_EQ(in.decode<std::string>("n").error().kind, DecodeError::Kind::valueNotFound);
    EXPECT_EQ(*in.decodeIfPresent<std::string>("n"), std::nullopt);
    EXPECT_EQ(*in.decodeIfPresent<std::string>("missing"), std::nullopt);
    EXPECT_EQ(in.decode<bool>("s").error().kind, DecodeError::Kind::typeMismatch);
    EXPECT_EQ(in.decode<int64_t>("i").error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_EQ(in.decode<int32_t>("big").error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_EQ(*in.decode<int64_t>("big"), 3000000000);
    EXPECT_EQ(*in.decode<double>("big"), 3e9);

    auto arr = in.decode<std::vector<int>>("arr");
    ASSERT_FALSE(arr);
    EXPECT_EQ(arr.error().kind, DecodeError::Kind::typeMismatch);
    EXPECT_EQ(codingPathString(arr.error().codingPath), "arr[1]");

    auto obj = in.member("obj");
    ASSERT_TRUE(obj);
    auto k = obj->decode<int>("k");
    ASSERT_FALSE(k);
    EXPECT_EQ(codingPathString(k.error().codingPath), "obj.k");
}

TEST(JSONDecoding, IntegralDoublesAndExtremes) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"1.0", true, 1},
        {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", false, 0},
        {"1e300", false, 0},
        {"true", false, 0},
    };
    for (const auto& c : cases) {
        auto r = decodeJSON<int64_t>(c.text);
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        if (r && c.ok) {
            EXPECT_EQ(*r, c.value) << c.text;
        }
    }
}
