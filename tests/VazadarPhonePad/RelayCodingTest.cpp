#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayProtocolLabels.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/FailingSecureRandom.hpp"

using namespace vazadar;
namespace RC = vazadar::RelayCoding;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

std::string counting(size_t size) {
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(i * 7 + 3);
    return out;
}

JSON parsed(std::string_view text) {
    auto tree = parseJSON(text);
    EXPECT_TRUE(tree) << text;
    return tree ? *tree : JSON();
}

}  // namespace

TEST(RelayCodingTest, Base64URLAcceptsOnlyWhatItWrites) {
    const std::pair<std::string, std::string> roundTrips[] = {
        {"", ""},
        {bytes({0}), "AA"},
        {bytes({0xFB, 0xFF}), "-_8"},
        {bytes({0xFF, 0xFF, 0xFE}), "___-"},
        {std::string(16, '\x11'), "EREREREREREREREREREREQ"},
    };
    for (const auto& [raw, text] : roundTrips) {
        EXPECT_EQ(RC::base64URLEncode(raw), text);
        EXPECT_EQ(RC::base64URLDecode(text), raw) << text;
    }
    EXPECT_EQ(RC::base64URLEncode(std::string(16, 'x')).size(), 22u);
    EXPECT_EQ(RC::base64URLEncode(std::string(24, 'x')).size(), 32u);

    // Non-zero trailing bits, length 1 mod 4, padding, the standard alphabet, white space.
    for (const char* text : {"AB", "A", "AAAAA", "AA==", "AA=", "+w", "/w", "AA AA", "AA\n", "ÀA"})
        EXPECT_EQ(RC::base64URLDecode(text), std::nullopt) << text;
}

TEST(RelayCodingTest, Base64AcceptsOnlyPaddedCanonicalText) {
    EXPECT_EQ(RC::base64Decode(""), "");
    EXPECT_EQ(RC::base64Decode("AA=="), bytes({0}));
    EXPECT_EQ(RC::base64Decode("+/8="), bytes({0xFB, 0xFF}));
    EXPECT_EQ(RC::base64Decode("Zm9vYmFy"), "foobar");
    for (const char* text : {"AA", "AB==", "AAB=", "-_8=", "AA=A", "=AAA", "AA== ", "AAA", "Zm9v\nYmFy"})
        EXPECT_EQ(RC::base64Decode(text), std::nullopt) << text;
}

TEST(RelayCodingTest, HexWritesLowerCaseAndReadsEither) {
    EXPECT_EQ(RC::hex(bytes({0x00, 0x0a, 0xff, 0x5c})), "000aff5c");
    EXPECT_EQ(RC::hex(""), "");
    EXPECT_EQ(RC::hexDecode("0aFf"), bytes({0x0a, 0xff}));
    EXPECT_EQ(RC::hexDecode(""), "");
    EXPECT_EQ(RC::hexDecode("abc").error(), RelayCoreError::invalidFieldLength("hex"));
    EXPECT_EQ(RC::hexDecode("zz").error(), RelayCoreError::invalidFieldLength("hex-char"));
    EXPECT_EQ(RC::hexDecode("0g").error(), RelayCoreError::invalidFieldLength("hex-char"));
    EXPECT_EQ(RC::hexDecode("0 ").error(), RelayCoreError::invalidFieldLength("hex-char"));
}

TEST(RelayCodingTest, RandomBytesAndTheirFailures) {
    EXPECT_EQ(RC::randomBytes(0).error(), RelayCoreError::invalidFieldLength("randomBytes"));
    EXPECT_EQ(RC::randomBytes(-1).error(), RelayCoreError::invalidFieldLength("randomBytes"));
    EXPECT_EQ(RC::randomBytes(INT64_MAX).error(), RelayCoreError::invalidFieldLength("randomBytes"));
    auto a = RC::randomBytes(16);
    auto b = RC::randomBytes(16);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 16u);
    EXPECT_NE(*a, *b);

    vazadar::testing::FailingSecureRandom failing(-1);
    EXPECT_EQ(RC::randomBytes(8).error(), RelayCoreError::randomGenerationFailed(-1));
    EXPECT_EQ(RC::jitteredDeadline(1000).error(), RelayCoreError::randomGenerationFailed(-1));
}

TEST(RelayCodingTest, DigestsAndRouteKeys) {
    EXPECT_EQ(RC::hex(RC::sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(RC::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231 test case 2, cut to 16 bytes.
    EXPECT_EQ(RC::hex(RC::truncatedHMAC("Jefe", "what do ya want for nothing?")), "5bdcc146bf60754e6a042426089575c7");

    const std::string route(16, '\x01'), ca(8, '\x02');
    auto key = RC::routeCaKey(route, ca);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(RC::base64URLDecode(*key), route + ca);
    EXPECT_EQ(RC::routeCaKey(route.substr(1), ca.substr(1)).error(), RelayCoreError::invalidFieldLength("route"));
    EXPECT_EQ(RC::routeCaKey(route, ca + "x").error(), RelayCoreError::invalidFieldLength("ca"));
}

TEST(RelayCodingTest, IntegerAndBooleanReaders) {
    struct Case {
        const char* json;
        std::optional<int64_t> int64;
        std::optional<uint64_t> uint64;
        std::optional<bool> boolean;
    };
    const Case cases[] = {
        {"true", std::nullopt, std::nullopt, true},
        {"false", std::nullopt, std::nullopt, false},
        {"0", 0, 0u, std::nullopt},
        {"1", 1, 1u, std::nullopt},
        {"1.0", 1, 1u, std::nullopt},
        {"1.5", std::nullopt, std::nullopt, std::nullopt},
        {"-1", -1, std::nullopt, std::nullopt},
        {"-1.0", -1, std::nullopt, std::nullopt},
        {"-0.0", 0, 0u, std::nullopt},
        {"1e3", 1000, 1000u, std::nullopt},
        {"9223372036854775807", INT64_MAX, uint64_t{INT64_MAX}, std::nullopt},
        {"9223372036854775808", std::nullopt, uint64_t{1} << 63, std::nullopt},
        {"-9223372036854775808", INT64_MIN, std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, UINT64_MAX, std::nullopt},
        // As doubles: 2^63 is out of signed range, -2^63 in it; 2^64 is out of unsigned range.
        {"9223372036854775808.0", std::nullopt, uint64_t{1} << 63, std::nullopt},
        {"-9223372036854775808.0", INT64_MIN, std::nullopt, std::nullopt},
        {"18446744073709551616.0", std::nullopt, std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt, std::nullopt},
        {"\"1\"", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt, std::nullopt},
        {"{}", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const JSON value = parsed(c.json);
        EXPECT_EQ(RC::int64Value(&value), c.int64) << c.json;
        EXPECT_EQ(RC::uint64Value(&value), c.uint64) << c.json;
        EXPECT_EQ(RC::boolValue(&value), c.boolean) << c.json;
    }
    EXPECT_EQ(RC::int64Value(nullptr), std::nullopt);
    EXPECT_EQ(RC::uint64Value(nullptr), std::nullopt);
    EXPECT_EQ(RC::boolValue(nullptr), std::nullopt);
    // Values built in code, not parsed: a non-finite double never counts.
    const JSON infinite = std::numeric_limits<double>::infinity();
    const JSON nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(RC::int64Value(&infinite), std::nullopt);
    EXPECT_EQ(RC::uint64Value(&nan), std::nullopt);
}

TEST(RelayCodingTest, QuantizedDeadlines) {
    constexpr int64_t maxBase = INT64_MAX - 299999;
    struct Case {
        int64_t base;
        int64_t jitter;
        std::expected<int64_t, RelayCoreError> result;
    };
    const Case cases[] = {
        {1, 0, 300000},
        {300000, 0, 300000},
        {300001, 0, 600000},
        {1, 60000, 360000},
        {600000, 60000, 660000},
        {599999, 17, 600017},
        {0, 0, std::unexpected(RelayCoreError::invalidDeadline(0))},
        {-5, 70000, std::unexpected(RelayCoreError::invalidDeadline(-5))},
        {1, 60001, std::unexpected(RelayCoreError::invalidJitter(60001))},
        {1, -1, std::unexpected(RelayCoreError::invalidJitter(-1))},
        {maxBase + 1, 0, std::unexpected(RelayCoreError::invalidDeadline(maxBase + 1))},
        {INT64_MAX, 60001, std::unexpected(RelayCoreError::invalidJitter(60001))},
        {maxBase, 60000, INT64_MAX / 300000 * 300000 + 60000},
    };
    for (const auto& c : cases) EXPECT_EQ(RC::quantizedDeadline(c.base, c.jitter), c.result) << c.base << " + " << c.jitter;
}

TEST(RelayCodingTest, JitteredDeadlinesStayWithinTheJitter) {
    for (int64_t base : {int64_t{1}, int64_t{300000}, int64_t{1734480000123}}) {
        const int64_t quantized = *RC::quantizedDeadline(base, 0);
        for (int i = 0; i < 20; ++i) {
            auto deadline = RC::jitteredDeadline(base);
            ASSERT_TRUE(deadline);
            EXPECT_GE(*deadline, quantized);
            EXPECT_LE(*deadline, quantized + 60000);
        }
    }
    EXPECT_EQ(RC::jitteredDeadline(0).error(), RelayCoreError::invalidDeadline(0));
    EXPECT_EQ(RC::jitteredDeadline(INT64_MAX).error(), RelayCoreError::invalidDeadline(INT64_MAX));
}

TEST(RelayCodingTest, PaddingSizesAndLimits) {
    struct Case {
        size_t length;
        int64_t sealed;
    };
    const Case cases[] = {{1, 256}, {236, 256}, {237, 512}, {492, 512}, {493, 768}, {12268, 12288}, {12269, 12544}, {12288, 12544}};
    for (const auto& c : cases) {
        const std::string plaintext = counting(c.length);
        auto padded = RC::padPlaintext(plaintext);
        ASSERT_TRUE(padded) << c.length;
        EXPECT_EQ(padded->sealedLength, c.sealed) << c.length;
        ASSERT_EQ(padded->bytes.size(), static_cast<size_t>(c.sealed - 16)) << c.length;
        EXPECT_EQ(padded->bytes.substr(0, 4), bytes({0, 0, static_cast<int>(c.length >> 8), static_cast<int>(c.length & 0xFF)}));
        EXPECT_EQ(padded->bytes.substr(4, c.length), plaintext);
        EXPECT_EQ(padded->bytes.find_first_not_of('\0', 4 + c.length), std::string::npos) << c.length;
        EXPECT_EQ(RC::unpadPlaintext(padded->bytes, padded->sealedLength), plaintext) << c.length;
    }
    EXPECT_EQ(RC::padPlaintext("").error(), RelayCoreError::emptyPlaintext());
    EXPECT_EQ(RC::padPlaintext(counting(12289)).error(), RelayCoreError::oversizePlaintext(12289));
}

TEST(RelayCodingTest, UnpaddingChecksInOrder) {
    const std::string padded = RC::padPlaintext("hello")->bytes;  // 240 bytes, sealed 256
    auto withByte = [&](size_t at, char value) {
        std::string changed = padded;
        changed[at] = value;
        return changed;
    };
    // A 12544-byte sealed message whose prefix claims 12289 bytes.
    std::string overLong(12528, '\0');
    overLong.replace(0, 4, bytes({0, 0, 0x30, 0x01}));
    struct Case {
        const char* what;
        std::string padded;
        int64_t sealed;
        RelayCoreError error;
    };
    const Case cases[] = {
        {"sealed above the limit", padded, 16640, RelayCoreError::oversizeCiphertext(16640)},
        {"limit checked before alignment", padded, 16385, RelayCoreError::oversizeCiphertext(16385)},
        {"sealed below one block", padded, 255, RelayCoreError::invalidSizeAlignment(255)},
        {"sealed not aligned", padded, 300, RelayCoreError::invalidSizeAlignment(300)},
        {"negative sealed", padded, -256, RelayCoreError::invalidSizeAlignment(-256)},
        {"size differs from sealed", padded, 512, RelayCoreError::invalidPadding()},
        {"one byte short", padded.substr(1), 256, RelayCoreError::invalidPadding()},
        {"length zero", withByte(3, 0), 256, RelayCoreError::invalidPadding()},
        {"length past the bytes", withByte(3, '\xED'), 256, RelayCoreError::invalidPadding()},
        {"length above the limit", overLong, 12544, RelayCoreError::invalidPadding()},
        {"non-zero fill", withByte(239, 1), 256, RelayCoreError::invalidPadding()},
        {"non-zero first fill byte", withByte(9, '\x80'), 256, RelayCoreError::invalidPadding()},
    };
    for (const auto& c : cases) EXPECT_EQ(RC::unpadPlaintext(c.padded, c.sealed).error(), c.error) << c.what;
    // The largest sealed size holds a full plaintext when its fill is zero.
    std::string largest(16368, '\0');
    largest.replace(0, 4, bytes({0, 0, 0x30, 0x00}));
    EXPECT_EQ(RC::unpadPlaintext(largest, 16384)->size(), 12288u);
}

TEST(RelayCodingTest, TranscriptsAndTheirFieldLengths) {
    const std::string offerId(16, 'o'), macNonce(16, 'n'), mxPub(32, 'm'), pxPub(32, 'p');
    auto offer = RC::offerTranscript(offerId, macNonce, mxPub, pxPub);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->size(), 117u);
    EXPECT_EQ(*offer, std::string(RelayProtocolLabels::offer) + offerId + macNonce + mxPub + pxPub);
    EXPECT_TRUE(offer->starts_with("vazadar-relay-offer/1"));
    const RelayCoreError offerError = RelayCoreError::invalidFieldLength("offerTranscript");
    EXPECT_EQ(RC::offerTranscript(offerId.substr(1), macNonce, mxPub, pxPub).error(), offerError);
    EXPECT_EQ(RC::offerTranscript(offerId, macNonce + "n", mxPub, pxPub).error(), offerError);
    EXPECT_EQ(RC::offerTranscript(offerId, macNonce, pxPub.substr(16), mxPub).error(), offerError);
    EXPECT_EQ(RC::offerTranscript(offerId, macNonce, mxPub, "").error(), offerError);
    // Keys and nonces swapped: the total length is right, the fields are not.
    EXPECT_EQ(RC::offerTranscript(mxPub, pxPub, offerId, macNonce).error(), offerError);

    const std::string first(16, 'a'), second(16, 'b');
    EXPECT_EQ(RC::claimTranscript(first, second), "vazadar-relay-claim/1" + first + second);
    EXPECT_EQ(RC::claimTranscript(first, second)->size(), 53u);
    EXPECT_EQ(RC::claimTranscript(first, first + second).error(), RelayCoreError::invalidFieldLength("claimTranscript"));
    EXPECT_EQ(RC::claimTranscript("", second).error(), RelayCoreError::invalidFieldLength("claimTranscript"));
}

TEST(RelayCodingTest, RequestSigningMessageLines) {
    EXPECT_EQ(RC::requestSigningMessage("GET", "/v1/ws", "", "1734480000", "0011223344556677"),
              "vazadar-relay/1\nGET\n/v1/ws\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n1734480000\n"
              "0011223344556677");
    EXPECT_EQ(RC::requestSigningMessage("POST", "/v1/env", "abc", "1", "n"),
              "vazadar-relay/1\nPOST\n/v1/env\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n1\nn");
    // The body's exact bytes count, a zero byte included.
    EXPECT_NE(RC::requestSigningMessage("POST", "/v1/env", std::string("a\0", 2), "1", "n"),
              RC::requestSigningMessage("POST", "/v1/env", "a", "1", "n"));
}

TEST(RelayCodingTest, JSONDataIsCompactSortedAndRefusesNonFiniteNumbers) {
    const JSON value = parsed(R"({"b": [1, 2.5, "x/y"], "a": {"d": null, "c": true}})");
    EXPECT_EQ(RC::jsonData(value), R"({"a":{"c":true,"d":null},"b":[1,2.5,"x/y"]})");
    EXPECT_EQ(RC::jsonString(value), RC::jsonData(value));
    const JSON infinite = {{"x", std::numeric_limits<double>::infinity()}};
    EXPECT_EQ(RC::jsonData(infinite).error(), RelayCoreError::invalidPlaintextJSON());
    EXPECT_EQ(RC::canonicalJSON(infinite).error(), RelayCoreError::invalidPlaintextJSON());
    EXPECT_EQ(RC::canonicalJSON(parsed("[1]")).error(), RelayCoreError::invalidPlaintextJSON());
    auto canonical = RC::canonicalJSON(value);
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->digest, RC::sha256Hex(canonical->text));
    EXPECT_EQ(RC::canonicalJSONHash(value), canonical->digest);
}
