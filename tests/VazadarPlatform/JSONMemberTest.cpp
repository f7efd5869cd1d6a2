#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

using namespace vazadar;

TEST(JSONMember, FindsMembersOfObjectsOnly) {
    const JSON object = JSON::parse(R"({"a": 1, "n": null})");
    ASSERT_NE(member(object, "a"), nullptr);
    EXPECT_EQ(*member(object, "a"), JSON(1));
    ASSERT_NE(member(object, "n"), nullptr);  // a null member is there
    EXPECT_TRUE(member(object, "n")->is_null());
    EXPECT_EQ(member(object, "b"), nullptr);
    EXPECT_EQ(member(JSON::parse(R"([1, 2])"), "a"), nullptr);
    EXPECT_EQ(member(JSON("a"), "a"), nullptr);
    EXPECT_EQ(member(static_cast<const JSON*>(nullptr), "a"), nullptr);
    EXPECT_EQ(member(&object, "a"), member(object, "a"));
}

TEST(JSONMember, NonEmptyStringRefusesEmptyAndOtherTypes) {
    const JSON object = JSON::parse(R"({"s": "text", "e": "", "n": 3, "z": null})");
    EXPECT_EQ(nonEmptyString(object, "s"), "text");
    EXPECT_EQ(nonEmptyString(&object, "s"), "text");
    EXPECT_EQ(nonEmptyString(object, "e"), std::nullopt);
    EXPECT_EQ(nonEmptyString(object, "n"), std::nullopt);
    EXPECT_EQ(nonEmptyString(object, "z"), std::nullopt);
    EXPECT_EQ(nonEmptyString(object, "missing"), std::nullopt);
    EXPECT_EQ(nonEmptyString(JSON::parse(R"(["s"])"), "s"), std::nullopt);
    EXPECT_EQ(nonEmptyString(static_cast<const JSON*>(nullptr), "s"), std::nullopt);
}

TEST(JSONMember, NonEmptyStringOfJSONValue) {
    const auto value = JSONValue::decode(R"({"s": "text", "e": "", "n": 3})");
    ASSERT_TRUE(value);
    EXPECT_EQ(nonEmptyString(*value, "s"), "text");
    EXPECT_EQ(nonEmptyString(*value, "e"), std::nullopt);
    EXPECT_EQ(nonEmptyString(*value, "n"), std::nullopt);
    EXPECT_EQ(nonEmptyString(*value, "missing"), std::nullopt);
    EXPECT_EQ(nonEmptyString(JSONValue("s"), "s"), std::nullopt);
}
