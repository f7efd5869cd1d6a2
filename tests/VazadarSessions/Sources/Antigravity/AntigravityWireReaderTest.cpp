#include <gtest/gtest.h>

#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityWireReader.hpp"

namespace vazadar {
namespace {

using Reader = AntigravityWireReader;
using antigravity_test::Proto;

Reader::ReadByte byteSource(const std::string& bytes) {
    return [&bytes](uint32_t offset) -> std::optional<uint8_t> {
        if (offset >= bytes.size()) return std::nullopt;
        return static_cast<uint8_t>(bytes[offset]);
    };
}

Reader::ReadBytes rangeSource(const std::string& bytes) {
    return [&bytes](Reader::Range range) -> std::optional<std::string> {
        if (range.upper > bytes.size()) return std::nullopt;
        return bytes.substr(range.lower, range.count());
    };
}

Reader::Result<std::vector<Reader::Field>> split(const std::string& bytes) {
    return Reader::fields(0, static_cast<uint32_t>(bytes.size()), byteSource(bytes));
}

TEST(AntigravityWireReader, SplitsOrRefusesMessages) {
    std::string tenByteOne = std::string("\x08", 1) + std::string(9, '\xff') + "\x01";
    std::string tenByteTwo = std::string("\x08", 1) + std::string(9, '\xff') + "\x02";
    std::string elevenBytes = std::string("\x08", 1) + std::string(10, '\xff') + "\x00";
    std::string manyFields;
    for (int i = 0; i < 4096; ++i) manyFields += std::string("\x08\x01", 2);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<size_t> fields;
    } cases[] = {
        {"empty", "", 0},
        {"key 0x08 is field 1 varint", std::string("\x08\x05", 2), 1},
        {"key below 8", std::string("\x07\x00", 2), std::nullopt},
        {"key zero", std::string("\x00\x00", 2), std::nullopt},
        {"ten-byte varint ending in 1", tenByteOne, 1},
        {"ten-byte varint ending in 2", tenByteTwo, std::nullopt},
        {"eleven-byte varint", elevenBytes, std::nullopt},
        {"length one past the end", std::string("\x0a\x03xy", 4), std::nullopt},
        {"empty length-delimited at the end", std::string("\x0a\x00", 2), 1},
        {"fixed32 with three bytes left", std::string("\x0d\x01\x02\x03", 4), std::nullopt},
        {"fixed64", std::string("\x09", 1) + std::string(8, 'a'), 1},
        {"group start", std::string("\x0b", 1), std::nullopt},
        {"group end", std::string("\x0c", 1), std::nullopt},
        {"4096 fields", manyFields, 4096},
        {"4097 fields", manyFields + std::string("\x08\x01", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = split(c.bytes);
        ASSERT_EQ(result.has_value(), c.fields.has_value()) << c.name;
        if (c.fields) { EXPECT_EQ(result->size(), *c.fields) << c.name; }
    }
}

TEST(AntigravityWireReader, FieldsCarryAbsoluteRanges) {
    std::string bytes = Proto().varint(1, 300).bytes(2, "abc").data();
    auto fields = split(bytes);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 2u);
    EXPECT_EQ((*fields)[0].value, std::optional<uint64_t>(300));
    EXPECT_FALSE((*fields)[0].range);
    EXPECT_EQ((*fields)[1].wire, 2);
    EXPECT_EQ((*fields)[1].range, (std::optional<Reader::Range>{{5, 8}}));
}

TEST(AntigravityWireReader, AccessorsDemandOneFieldOfTheRightType) {
    std::string bytes = Proto().varint(1, 5).varint(2, 6).varint(2, 7).bytes(3, "text").data();
    auto fields = split(bytes);
    ASSERT_TRUE(fields);
    EXPECT_EQ(Reader::uint(*fields, 1, 0, true), Reader::Result<uint64_t>(5));
    EXPECT_FALSE(Reader::uint(*fields, 2, 0, false)) << "repeated";
    EXPECT_FALSE(Reader::uint(*fields, 3, 0, false)) << "length-delimited";
    EXPECT_EQ(Reader::uint(*fields, 9, 42, false), Reader::Result<uint64_t>(42));
    EXPECT_FALSE(Reader::uint(*fields, 9, 42, true));
    EXPECT_FALSE(Reader::range(*fields, 1)) << "varint";
    EXPECT_TRUE(Reader::range(*fields, 3));
}

TEST(AntigravityWireReader, TextRule) {
    struct Case {
        std::string text;
        uint32_t max;
        bool accepted;
    } cases[] = {
        {"", 10, false},
        {std::string("\xc3\x28", 2), 10, false},
        {"\t", 10, false},
        {"abcd", 3, false},
        {"abc", 3, true},
        {" padded ", 10, true},
        {std::string("a\0b", 3), 10, false},
    };
    for (const auto& c : cases) {
        std::string bytes = Proto().bytes(1, c.text).data();
        auto fields = split(bytes);
        ASSERT_TRUE(fields);
        auto text = Reader::string(*fields, 1, c.max, rangeSource(bytes));
        EXPECT_EQ(text.has_value(), c.accepted) << c.text;
        if (c.accepted) { EXPECT_EQ(*text, c.text); }
    }
}

}  // namespace
}  // namespace vazadar
