#include "VazadarUpdates/Status/BetaStatusCodec.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"

namespace vazadar {
namespace {

using testing::releaseKey;
using Kind = BetaStatusError::Kind;

std::string envelopeOf(const std::string& payloadBase64, const std::string& signatureBase64) {
    return R"({"payload":")" + payloadBase64 + R"(","signature":")" + signatureBase64 + R"("})";
}

std::string signatureOf(std::string_view message) { return base64Encode(*releaseKey().sign(message)); }

std::expected<BetaStatusDocument, BetaStatusError> decode(const std::string& envelope) {
    return BetaStatusCodec::decode(envelope, releaseKey().publicKey());
}

BetaStatusError error(const std::string& envelope) {
    auto result = decode(envelope);
    EXPECT_FALSE(result.has_value());
    return result ? BetaStatusError{} : result.error();
}

TEST(BetaStatusCodecTest, SignsAndVerifiesTheExactBytes) {
    EXPECT_EQ(BetaStatusCodec::signedPrefix(), "vazadar-beta-status-v1\n");
    const auto document = testing::releaseDocument();
    const auto envelope = testing::signedEnvelope(document);
    auto decoded = decode(envelope);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().description();
    EXPECT_EQ(*decoded, document);
    EXPECT_EQ(BetaStatusCodec::decode(envelope, testing::otherKey().publicKey()).error(), BetaStatusError::of(Kind::badSignature));
    // The envelope is indented JSON with sorted keys; the payload compact and sorted.
    EXPECT_EQ(envelope.substr(0, 15), "{\n  \"payload\" :");
    auto tree = parseJSON(envelope);
    const auto payload = *base64Decode((*tree)["payload"].get<std::string>());
    EXPECT_EQ(payload, *encodeJSON(toJSON(document)));
    // Extra envelope members are ignored.
    tree->emplace("note", "x");
    EXPECT_TRUE(decode(tree->dump()).has_value());
}

TEST(BetaStatusCodecTest, FirstFailingStepDecides) {
    const std::string good = R"({"v":1,"channel":"beta","state":"active","issuedAt":100})";
    auto sealed = [](const std::string& payload) { return envelopeOf(base64Encode(payload), signatureOf("vazadar-beta-status-v1\n" + payload)); };
    const std::string payload = base64Encode(good);
    struct Case {
        const char* name;
        std::string envelope;
        BetaStatusError expected;
    };
    const Case cases[] = {
        {"not JSON", "nope", BetaStatusError::of(Kind::malformed)},
        {"not an object", "[1]", BetaStatusError::of(Kind::malformed)},
        {"no signature", R"({"payload":")" + payload + R"("})", BetaStatusError::of(Kind::malformed)},
        {"signature not a string", R"({"payload":")" + payload + R"(","signature":5})", BetaStatusError::of(Kind::malformed)},
        {"payload with a line break", envelopeOf(payload.substr(0, 8) + "\\n" + payload.substr(8), signatureOf("x")),
         BetaStatusError::of(Kind::malformed)},
        {"empty payload", envelopeOf("", signatureOf("vazadar-beta-status-v1\n")), BetaStatusError::of(Kind::malformed)},
        {"63-byte signature", envelopeOf(payload, base64Encode(std::string(63, 'x'))), BetaStatusError::of(Kind::malformed)},
        {"65-byte signature", envelopeOf(payload, base64Encode(std::string(65, 'x'))), BetaStatusError::of(Kind::malformed)},
        {"signed without the prefix", envelopeOf(payload, signatureOf(good)), BetaStatusError::of(Kind::badSignature)},
        {"re-encoded after signing",
         envelopeOf(base64Encode(R"({"channel":"beta","v":1,"state":"active","issuedAt":100})"), signatureOf("vazadar-beta-status-v1\n" + good)),
         BetaStatusError::of(Kind::badSignature)},
        {"payload not an object", sealed("[1]"), BetaStatusError::of(Kind::malformed)},
        {"payload without state", sealed(R"({"v":1,"channel":"beta","issuedAt":100})"), BetaStatusError::of(Kind::malformed)},
        {"v 2 and another channel", sealed(R"({"v":2,"channel":"stable","state":"active","issuedAt":100})"),
         BetaStatusError::unsupportedVersion(2)},
        {"another channel", sealed(R"({"v":1,"channel":"stable","state":"active","issuedAt":100})"), BetaStatusError::wrongChannel("stable")},
        {"issuedAt 0", sealed(R"({"v":1,"channel":"beta","state":"active","issuedAt":0})"), BetaStatusError::of(Kind::malformed)},
        {"released after issue", sealed(R"({"v":1,"channel":"beta","state":"active","issuedAt":100,"latestReleasedAt":101})"),
         BetaStatusError::of(Kind::releasedAtAfterIssuedAt)},
        {"first bad version decides",
         sealed(R"({"v":1,"channel":"beta","state":"active","issuedAt":100,"latestVersion":"1.4","previousVersion":"7","withdrawnVersions":["x"]})"),
         BetaStatusError::malformedVersion("7")},
        {"withdrawn in order", sealed(R"({"v":1,"channel":"beta","state":"active","issuedAt":100,"withdrawnVersions":["1.0","y","x"]})"),
         BetaStatusError::malformedVersion("y")},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.envelope), c.expected) << c.name;
    EXPECT_TRUE(decode(sealed(R"({"v":1,"channel":"beta","state":"active","issuedAt":100,"latestReleasedAt":100})")).has_value());
}

TEST(BetaStatusCodecTest, ErrorTextsAndBase64Keys) {
    EXPECT_EQ(BetaStatusError::unsupportedVersion(2).description(), "unsupported format v2");
    EXPECT_EQ(BetaStatusError::wrongChannel("stable").description(), "wrong channel 'stable'");
    EXPECT_EQ(BetaStatusError::malformedVersion("7").description(), "not a dotted version '7'");
    EXPECT_EQ(BetaStatusError::of(Kind::malformed).description(), "not a beta status document");
    EXPECT_EQ(BetaStatusError::of(Kind::badSignature).description(), "bad signature");
    EXPECT_EQ(BetaStatusError::of(Kind::invalidPublicKey).description(), "invalid beta status public key");
    EXPECT_EQ(BetaStatusError::of(Kind::releasedAtAfterIssuedAt).description(), "latestReleasedAt is after issuedAt");

    const auto envelope = testing::signedEnvelope(testing::releaseDocument());
    const auto keyText = base64Encode(releaseKey().publicKey());
    EXPECT_TRUE(BetaStatusCodec::decodeWithBase64Key(envelope, keyText + "\n").has_value());
    EXPECT_EQ(BetaStatusCodec::decodeWithBase64Key("garbage", base64Encode(std::string(31, 'k'))).error(),
              BetaStatusError::of(Kind::invalidPublicKey));
    EXPECT_EQ(BetaStatusCodec::decodeWithBase64Key("garbage", "not base64!").error(), BetaStatusError::of(Kind::invalidPublicKey));
    EXPECT_EQ(BetaStatusCodec::decodeWithBase64Key("garbage", "").error(), BetaStatusError::of(Kind::invalidPublicKey));
}

}  // namespace
}  // namespace vazadar
