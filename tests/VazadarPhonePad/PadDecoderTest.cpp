#include "VazadarPhonePad/Wire/PadDecoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/VazadarPhonePad/PadRecordPrinting.hpp"

namespace vazadar {
namespace {

// A record's bytes with any length field.
std::string framed(uint32_t length, uint8_t type, std::string_view payload = {}) {
    std::string out;
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(length >> shift));
    out.push_back(static_cast<char>(type));
    out.append(payload);
    return out;
}

std::string framed(uint8_t type, std::string_view payload) {
    return framed(static_cast<uint32_t>(payload.size() + 1), type, payload);
}

// A JSON object of exactly `bytes` bytes.
std::string objectOfSize(size_t bytes) { return "{\"p\":\"" + std::string(bytes - 8, 'x') + "\"}"; }

TEST(PadDecoderTest, DecodesAKnownTwoRecordChunk) {
    PadDecoder decoder;
    const std::string chunk("\x00\x00\x00\x03\x04{}\x00\x00\x00\x04\x06\x08\xff\x00", 15);
    auto records = decoder.feed(chunk);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0], PadRecord(PadType::ready, "{}"));
    EXPECT_EQ((*records)[1], PadRecord(PadType::frame, std::string("\x08\xff\x00", 3)));
    EXPECT_EQ((*records)[0].jsonObject().value(), JSONValue(JSONValue::Object{}));
    EXPECT_TRUE(decoder.buffer().empty());
}

TEST(PadDecoderTest, ChecksLengthsAsSoonAsTheirBytesArrive) {
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"length 0", framed(0, 4).substr(0, 4), false},
        {"length 0 with more after it", framed(0, 4) + framed(4, "{}"), false},
        {"frame at the general limit, length only", framed(524288, 6).substr(0, 4), true},
        {"frame at the general limit, with type", framed(524288, 6), true},
        {"over the general limit, length only", framed(524289, 6).substr(0, 4), false},
        {"state at its limit", framed(262145, 15), true},
        {"state over its limit, length only", framed(262146, 15).substr(0, 4), true},
        {"state over its limit, with type", framed(262146, 15), false},
        {"touch at its limit", framed(16385, 7), true},
        {"touch over its limit, length only", framed(16386, 7).substr(0, 4), true},
        {"touch over its limit, with type", framed(16386, 7), false},
        {"unassigned type at the limit", framed(16385, 23), true},
        {"unassigned type over the limit", framed(16386, 23), false},
        {"type 0 over the limit", framed(16386, 0), false},
        {"type 255 over the limit", framed(16386, 255), false},
        {"state length for a frame-free type", framed(262145, 4), false},
    };
    for (const auto& c : cases) {
        PadDecoder decoder;
        auto result = decoder.feed(c.bytes);
        EXPECT_EQ(result.has_value(), c.accepted) << c.name;
        if (result) {
            EXPECT_TRUE(result->empty()) << c.name;
            EXPECT_EQ(decoder.buffer(), c.bytes) << c.name;
        } else {
            EXPECT_EQ(result.error(), PadFailure::protocolViolation) << c.name;
        }
    }
}

TEST(PadDecoderTest, PayloadRules) {
    struct Case {
        const char* name;
        uint8_t type;
        std::string payload;
        bool returned;  // else refused
    };
    const Case cases[] = {
        {"object", 7, R"({"key":2,"phase":"down"})", true},
        {"object with a zero-fraction number", 7, R"({"key":2.0})", true},
        {"array", 7, "[1,2]", false},
        {"string", 7, "\"text\"", false},
        {"number", 7, "5", false},
        {"empty payload", 8, "", false},
        {"invalid UTF-8 in a string", 7, "{\"a\":\"\xff\"}", false},
        {"truncated UTF-8 sequence", 7, "{\"a\":\"\xe2\x82\"}", false},
        {"trailing bytes", 7, "{} {}", false},
        {"nesting beyond 64", 7, "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}", false},
        {"nesting of 64", 7, "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}", true},
        {"empty frame", 6, "", true},
        {"binary frame", 6, std::string("\x03\xff\xd8\x00\x01", 5), true},
    };
    for (const auto& c : cases) {
        PadDecoder decoder;
        auto result = decoder.feed(framed(c.type, c.payload));
        ASSERT_EQ(result.has_value(), c.returned) << c.name;
        if (result) {
            ASSERT_EQ(result->size(), 1u) << c.name;
            EXPECT_EQ(result->front(), PadRecord(*padType(c.type), c.payload)) << c.name;
        }
    }
}

TEST(PadDecoderTest, RecordsAtEachSizeLimitDecode) {
    PadDecoder decoder;
    const std::string bigFrame(524287, '\x05');
    const std::string bigState = objectOfSize(262144);
    const std::string bigTouch = objectOfSize(16384);
    const std::pair<PadType, std::string> limits[] = {{PadType::frame, bigFrame}, {PadType::state, bigState}, {PadType::touch, bigTouch}};
    for (const auto& [type, payload] : limits) {
        auto records = decoder.feed(framed(rawValue(type), payload));
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), 1u);
        EXPECT_EQ(records->front(), PadRecord(type, payload));
    }
}

TEST(PadDecoderTest, SkipsUnassignedTypesWhateverTheyCarry) {
    PadDecoder decoder;
    const std::string stream = framed(23, "not json") + framed(0, "\xff") + framed(4, "{}") + framed(51, "") +
                               framed(45, "[") + framed(8, R"({"t":1})");
    auto records = decoder.feed(stream);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<PadRecord>{PadRecord(PadType::ready, "{}"), PadRecord(PadType::heartbeat, R"({"t":1})")}));
    EXPECT_TRUE(decoder.buffer().empty());
}

TEST(PadDecoderTest, AnyChunkingReturnsEachRecordOnceWhenItsLastByteArrives) {
    const std::vector<PadRecord> expected{
        PadRecord(PadType::hello, R"({"v":2})"),
        PadRecord(PadType::frame, std::string(300, '\x07')),
        PadRecord(PadType::touch, R"({"key":8})"),
        PadRecord(PadType::frame, ""),
    };
    std::string stream;
    std::vector<size_t> ends;  // offset after each expected record
    for (size_t i = 0; i < expected.size(); ++i) {
        stream += expected[i].encoded();
        ends.push_back(stream.size());
        if (i == 1) stream += framed(30, "skipped");
    }

    // One byte at a time: each record comes back from the call that delivers its last byte.
    {
        PadDecoder decoder;
        std::vector<PadRecord> seen;
        for (size_t at = 0; at < stream.size(); ++at) {
            auto records = decoder.feed(stream.substr(at, 1));
            ASSERT_TRUE(records) << "byte " << at;
            const size_t due = static_cast<size_t>(std::count(ends.begin(), ends.end(), at + 1));
            ASSERT_EQ(records->size(), due) << "byte " << at;
            seen.insert(seen.end(), records->begin(), records->end());
        }
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(decoder.buffer().empty());
    }
    // Every cut into two chunks.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        PadDecoder decoder;
        auto first = decoder.feed(std::string_view(stream).substr(0, cut));
        auto second = decoder.feed(std::string_view(stream).substr(cut));
        ASSERT_TRUE(first && second) << "cut " << cut;
        std::vector<PadRecord> seen = *first;
        seen.insert(seen.end(), second->begin(), second->end());
        EXPECT_EQ(seen, expected) << "cut " << cut;
    }
}

TEST(PadDecoderTest, RefusesAChunkLargerThanTheLargestRecordAndKeepsItsBuffer) {
    PadDecoder decoder;
    ASSERT_TRUE(decoder.feed(std::string("\x00\x00", 2)));
    std::string chunk;
    while (chunk.size() < 524293) chunk += framed(6, std::string(999, 'f'));
    auto refused = decoder.feed(std::string_view(chunk).substr(0, 524293));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), PadFailure::protocolViolation);
    EXPECT_EQ(decoder.buffer(), std::string("\x00\x00", 2));

    PadDecoder fresh;
    const std::string largest = framed(6, std::string(524287, 'f'));
    ASSERT_EQ(largest.size(), 524292u);
    auto accepted = fresh.feed(largest);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->size(), 1u);
}

TEST(PadDecoderTest, AFaultDropsTheCallsRecordsAndKeepsTheBytesFromTheFaultyRecord) {
    PadDecoder decoder;
    const std::string good = framed(4, "{}");
    const std::string bad = framed(7, "[]");
    const std::string after = framed(8, "{}");
    ASSERT_TRUE(decoder.feed(good.substr(0, 3)));
    auto result = decoder.feed(good.substr(3) + bad + after);
    ASSERT_FALSE(result);
    EXPECT_EQ(decoder.buffer(), bad + after);
}

}  // namespace
}  // namespace vazadar
