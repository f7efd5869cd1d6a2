#include "VazadarPhonePad/Wire/PadRecord.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VazadarPhonePad/Wire/PadType.hpp"

#include "tests/VazadarPhonePad/PadRecordPrinting.hpp"

namespace vazadar {
namespace {

TEST(PadTypeTest, RawValuesFollowTheTable) {
    const std::pair<PadType, int> named[] = {
        {PadType::hello, 1},          {PadType::challenge, 2},      {PadType::authenticate, 3},
        {PadType::ready, 4},          {PadType::layout, 5},         {PadType::frame, 6},
        {PadType::touch, 7},          {PadType::heartbeat, 8},      {PadType::disconnect, 9},
        {PadType::cancel, 10},        {PadType::displayed, 11},     {PadType::hostState, 12},
        {PadType::layoutRequest, 13}, {PadType::renderMode, 14},    {PadType::state, 15},
        {PadType::resync, 16},        {PadType::settingsGet, 17},   {PadType::settings, 18},
        {PadType::settingsSet, 19},   {PadType::settingsResult, 20}, {PadType::awayConfig, 21},
        {PadType::awayConfigAck, 22}, {PadType::pairHello, 32},     {PadType::pairChallenge, 33},
        {PadType::pairProof, 34},     {PadType::pairResult, 35},    {PadType::codeHello, 36},
        {PadType::codeChallenge, 37}, {PadType::codeReveal, 38},    {PadType::codeResult, 39},
        {PadType::relayOffer, 40},    {PadType::relayReply, 41},    {PadType::relayRoute, 42},
        {PadType::instr, 46},         {PadType::instrResult, 47},   {PadType::approval, 48},
        {PadType::awayAnswer, 49},    {PadType::awayAnswerResult, 50},
    };
    ASSERT_EQ(std::size(named), allPadTypes.size());
    for (size_t i = 0; i < allPadTypes.size(); ++i) {
        EXPECT_EQ(allPadTypes[i], named[i].first) << "declaration order at " << i;
        EXPECT_EQ(rawValue(named[i].first), named[i].second);
        EXPECT_EQ(padType(static_cast<uint8_t>(named[i].second)), named[i].first);
    }
    int assigned = 0;
    for (int raw = 0; raw < 256; ++raw) {
        if (auto type = padType(static_cast<uint8_t>(raw))) {
            ++assigned;
            EXPECT_EQ(rawValue(*type), raw);
        }
    }
    EXPECT_EQ(assigned, 38);
    for (int unassigned : {0, 23, 31, 43, 45, 51, 255}) EXPECT_FALSE(padType(static_cast<uint8_t>(unassigned))) << unassigned;
}

TEST(PadRecordTest, ReadyWithAnEmptyObjectIsSevenBytes) {
    auto record = PadRecord::fromObject(PadType::ready, {});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->encoded(), std::string("\x00\x00\x00\x03\x04{}", 7));
}

TEST(PadRecordTest, PayloadIsCompactJSONWithSortedKeys) {
    auto record = PadRecord::fromObject(
        PadType::settings, {{"b", 1}, {"a", JSONValue::Object{{"z", true}, {"y", "w/x"}}}, {"c", JSONValue::Array{1.5, nullptr}}});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->payload(), R"({"a":{"y":"w/x","z":true},"b":1,"c":[1.5,null]})");
    EXPECT_EQ(record->type(), PadType::settings);
}

TEST(PadRecordTest, PayloadLimitsDependOnTheType) {
    // {"p":"…"} is 8 bytes around the text.
    auto sized = [](PadType type, size_t payloadBytes) {
        return PadRecord::fromObject(type, {{"p", std::string(payloadBytes - 8, 'x')}});
    };
    ASSERT_TRUE(sized(PadType::ready, 16384));
    EXPECT_EQ(sized(PadType::ready, 16384)->payload().size(), 16384u);
    auto tooLarge = sized(PadType::ready, 16385);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error(), PadRecordBuildError(PadFailure::protocolViolation));
    EXPECT_TRUE(sized(PadType::state, 16385));
    EXPECT_TRUE(sized(PadType::state, 262144));
    EXPECT_FALSE(sized(PadType::state, 262145));
}

TEST(PadRecordTest, UnwritableValueGivesTheWritersError) {
    auto record = PadRecord::fromObject(PadType::touch, {{"x", std::numeric_limits<double>::infinity()}});
    ASSERT_FALSE(record);
    ASSERT_TRUE(std::holds_alternative<EncodeError>(record.error()));
    EXPECT_EQ(std::get<EncodeError>(record.error()).codingPath, CodingPath{CodingKey::key("x")});
}

TEST(PadRecordTest, JSONObjectOfThePayload) {
    auto object = PadRecord(PadType::touch, R"({"key":3})").jsonObject();
    ASSERT_TRUE(object && *object);
    EXPECT_EQ(PadRecord(PadType::touch, R"({"key":3})").jsonObject().value(), JSONValue(JSONValue::Object{{"key", 3}}));
    for (const char* other : {"[1]", "\"text\"", "3", "null"}) {
        auto value = PadRecord(PadType::touch, other).jsonObject();
        ASSERT_TRUE(value) << other;
        EXPECT_FALSE(*value) << other;
    }
    for (const char* notJSON : {"", "{", "{\"a\":1} x"}) EXPECT_FALSE(PadRecord(PadType::touch, notJSON).jsonObject()) << notJSON;
    auto built = PadRecord::fromObject(PadType::touch, {{"key", 4}});
    EXPECT_EQ(built->jsonObject().value(), JSONValue(JSONValue::Object{{"key", 4}}));
}

}  // namespace
}  // namespace vazadar
