#include <gtest/gtest.h>

#include "VazadarPhonePad/RelayNet/RelayClient.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempFolder.hpp"

#include <string>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/PadCapabilities.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"
#include "VazadarPhonePad/RelayNet/RelayOfferMessage.hpp"
#include "VazadarPhonePad/RelayNet/RelayReplyMessage.hpp"
#include "VazadarPhonePad/RelayNet/RelayRouteMessage.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "tests/VazadarPhonePad/PadRecordPrinting.hpp"

namespace vazadar {
namespace {

using Error = RelayEnrolmentError;
using C = RelayEnrolmentError::Case;

std::string bytes(char c, size_t n) { return std::string(n, c); }
const std::string phoneId = "0f8e2b1c-3d4a-4b5c-8d6e-7f8091a2b3c4";

template <class T>
std::optional<Error> errorOf(const std::expected<T, Error>& result) {
    return result ? std::nullopt : std::optional<Error>(result.error());
}

// A payload's JSON with one member changed or removed.
PadRecord recordWith(PadType type, const JSONValue::Object& base, const std::string& key, std::optional<JSONValue> value) {
    JSONValue::Object object = base;
    object.erase(key);
    if (value) object.emplace(key, *value);
    return PadRecord(type, *JSONValue(std::move(object)).sortedJSONData());
}

// A payload member set to `value` (removed when none), and what reading it gives.
struct MemberCase {
    const char* name;
    std::string member;
    std::optional<JSONValue> value;
    std::optional<Error> error;
};

RelayOfferMessage offer() {
    return *RelayOfferMessage::make(1, " mac-1\n", bytes('\x07', 32), bytes('\xfb', 16), bytes('\xfe', 16), {"https://relay.example/v1"});
}

TEST(RelayEnrolmentMessages, OfferWritesBothKeyNamesAndReadsBack) {
    const auto original = offer();
    EXPECT_EQ(original.macId(), "mac-1");
    auto record = original.record();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->type(), PadType::relayOffer);
    const std::string& payload = record->payload();
    EXPECT_NE(payload.find(R"("encPublicKey":"BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc=")"), std::string::npos) << payload;
    EXPECT_NE(payload.find(R"("mxPub":"BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc=")"), std::string::npos);
    EXPECT_NE(payload.find(R"("offerId":"-_v7-_v7-_v7-_v7-_v7-w")"), std::string::npos);  // unpadded base64url
    EXPECT_NE(payload.find(R"("macNonce":"/v7+/v7+/v7+/v7+/v7+/g==")"), std::string::npos);
    EXPECT_NE(payload.find(R"("https://relay.example/v1")"), std::string::npos);  // "/" unescaped
    EXPECT_EQ(RelayOfferMessage::fromRecord(*record), original);
}

TEST(RelayEnrolmentMessages, OfferReadingChecksInOrder) {
    const auto base = offer().jsonObject();
    const std::string key = base64Encode(bytes('\x07', 32));
    const std::vector<MemberCase> cases{
        {"no v", "v", std::nullopt, Error::invalidOffer("invalid version")},
        {"v true", "v", JSONValue(true), Error::invalidOffer("invalid version")},
        {"v text", "v", JSONValue("1"), Error::invalidOffer("invalid version")},
        {"v 2", "v", JSONValue(2), Error::invalidOffer("invalid version")},
        {"v 1.0", "v", JSONValue(1.0), std::nullopt},
        {"no macId", "macId", std::nullopt, Error::invalidOffer("missing macId")},
        {"blank macId", "macId", JSONValue("   "), Error::invalidOffer("invalid macId")},
        {"other mxPub", "mxPub", JSONValue(base64Encode(bytes('\x08', 32))), Error::invalidOffer("conflicting mxPub/encPublicKey")},
        {"mxPub a number", "mxPub", JSONValue(5), std::nullopt},
        {"encPublicKey only unpadded", "encPublicKey", JSONValue(key.substr(0, key.size() - 1)),
         Error::invalidOffer("conflicting mxPub/encPublicKey")},
        {"offerId padded standard", "offerId", JSONValue(base64Encode(bytes('\xfb', 16))), std::nullopt},
        {"offerId 15 bytes", "offerId", JSONValue(RelayCoding::base64URLEncode(bytes('a', 15))), Error::invalidOffer("invalid offerId")},
        {"macNonce unpadded", "macNonce", JSONValue("/v7+/v7+/v7+/v7+/v7+/g"), Error::invalidOffer("invalid macNonce")},
        {"no endpoints", "endpoints", JSONValue(JSONValue::Array{}), Error::invalidOffer("invalid endpoints")},
        {"nine endpoints", "endpoints", JSONValue(JSONValue::Array(9, JSONValue("https://r.example"))),
         Error::invalidOffer("invalid endpoints")},
        {"number endpoint", "endpoints", JSONValue(JSONValue::Array{JSONValue(1)}), Error::invalidOffer("non-string endpoint")},
        {"bare scheme", "endpoints", JSONValue(JSONValue::Array{JSONValue("https://")}), Error::invalidOffer("invalid endpoints")},
        {"upper-case scheme", "endpoints", JSONValue(JSONValue::Array{JSONValue("HTTPS://r.example")}),
         Error::invalidOffer("invalid endpoints")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(RelayOfferMessage::fromRecord(recordWith(PadType::relayOffer, base, c.member, c.value))), c.error) << c.name;

    // Only "mxPub", or both keys with the same text, read.
    auto onlyMxPub = base;
    onlyMxPub.erase("encPublicKey");
    EXPECT_TRUE(RelayOfferMessage::fromRecord(PadRecord(PadType::relayOffer, *JSONValue(onlyMxPub).sortedJSONData())).has_value());
    onlyMxPub.erase("mxPub");
    EXPECT_EQ(errorOf(RelayOfferMessage::fromRecord(PadRecord(PadType::relayOffer, *JSONValue(onlyMxPub).sortedJSONData()))),
              Error::invalidOffer("missing encPublicKey"));
}

TEST(RelayEnrolmentMessages, RecordChecksShared) {
    const std::string big = R"({"v":1,"x":")" + std::string(4097 - 14, 'x') + R"("})";
    ASSERT_EQ(big.size(), 4097u);
    struct Case {
        const char* name;
        PadRecord record;
        Error error;
    };
    const std::vector<Case> cases{
        {"wrong type", PadRecord(PadType::relayReply, "{}"), Error::invalidOffer("wrong record type")},
        {"4097 bytes of anything", PadRecord(PadType::relayOffer, std::string(4097, '[')), Error::bodyTooLarge(4097)},
        {"4097 bytes of JSON", PadRecord(PadType::relayOffer, big), Error::bodyTooLarge(4097)},
        {"4096 bytes not JSON", PadRecord(PadType::relayOffer, std::string(4096, '[')), Error::invalidOffer("malformed json")},
        {"array", PadRecord(PadType::relayOffer, "[1]"), Error::invalidOffer("malformed json")},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(RelayOfferMessage::fromRecord(c.record)), c.error) << c.name;
    EXPECT_EQ(errorOf(RelayRouteMessage::fromRecord(PadRecord(PadType::relayRoute, "[]"))), Error::invalidRoute("malformed json"));

    // Writing refuses the same size (no valid message reaches it; the shared writer checks).
    auto written = RelayEnrolmentRecord::write(PadType::relayOffer, JSONValue::Object{{"v", 1}, {"x", std::string(4097 - 14, 'x')}});
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), RelayEnrolmentRecord::WriteError(Error::bodyTooLarge(4097)));
    EXPECT_TRUE(RelayEnrolmentRecord::write(PadType::relayOffer, JSONValue::Object{{"v", 1}, {"x", std::string(4096 - 14, 'x')}}));
}

TEST(RelayEnrolmentMessages, CheckingConstructors) {
    const auto key = bytes('\x07', 32);
    struct Case {
        const char* name;
        std::optional<Error> error;
        std::optional<Error> expected;
    };
    auto offerError = [&](int64_t v, std::string macId, std::string mxPub, std::string offerId, std::string nonce,
                          std::vector<std::string> endpoints) {
        return errorOf(RelayOfferMessage::make(v, macId, std::move(mxPub), std::move(offerId), std::move(nonce), std::move(endpoints)));
    };
    auto replyError = [&](int64_t v, std::string id, std::string pxPub, std::optional<std::string> token, std::string sig) {
        return errorOf(RelayReplyMessage::make(v, std::move(id), std::move(pxPub), std::move(token), std::move(sig)));
    };
    auto routeError = [&](int64_t v, size_t id, size_t token, size_t nonce, size_t tag) {
        return errorOf(RelayRouteMessage::make(v, bytes('r', id), bytes('t', token), bytes('n', nonce), bytes('a', tag)));
    };
    const std::vector<std::string> one{"https://r.example"};
    const std::vector<Case> cases{
        {"offer v2", offerError(2, "m", key, bytes('a', 16), bytes('b', 16), one), Error::invalidOffer("unsupported version 2")},
        {"offer long macId", offerError(1, std::string(129, 'm'), key, bytes('a', 16), bytes('b', 16), one),
         Error::invalidOffer("invalid macId")},
        {"offer zero mxPub", offerError(1, "m", bytes('\0', 32), bytes('a', 16), bytes('b', 16), one), Error::invalidOffer("invalid mxPub")},
        {"offer short offerId", offerError(1, "m", key, bytes('a', 15), bytes('b', 16), one), Error::invalidOffer("invalid offerId")},
        {"offer short nonce", offerError(1, "m", key, bytes('a', 16), bytes('b', 17), one), Error::invalidOffer("invalid macNonce")},
        {"offer long endpoint", offerError(1, "m", key, bytes('a', 16), bytes('b', 16), {"https://" + std::string(249, 'e')}),
         Error::invalidOffer("invalid endpoints")},
        {"reply v2", replyError(2, phoneId, key, std::nullopt, bytes('s', 64)), Error::invalidReply("unsupported version 2")},
        {"reply upper-case id", replyError(1, "0F8E2B1C-3D4A-4B5C-8D6E-7F8091A2B3C4", key, std::nullopt, bytes('s', 64)),
         Error::invalidReply("invalid phoneId")},
        {"reply short key", replyError(1, phoneId, bytes('k', 31), std::nullopt, bytes('s', 64)), Error::of(C::invalidPeerKey)},
        {"reply zero key", replyError(1, phoneId, bytes('\0', 32), std::nullopt, bytes('s', 64)), std::nullopt},
        {"reply blank token", replyError(1, phoneId, key, "  ", bytes('s', 64)), Error::invalidReply("invalid pushToken")},
        {"reply short sig", replyError(1, phoneId, key, std::nullopt, bytes('s', 63)), Error::invalidReply("invalid signature length")},
        {"route v2", routeError(2, 16, 32, 16, 16), Error::invalidRoute("unsupported version 2")},
        {"route short token", routeError(1, 16, 16, 16, 16), Error::invalidRoute("invalid routeToken")},
        {"route long id", routeError(1, 17, 32, 16, 16), Error::invalidRoute("invalid routeId")},
        {"route short nonce", routeError(1, 16, 32, 15, 16), Error::invalidRoute("invalid claimNonce")},
        {"route short tag", routeError(1, 16, 32, 16, 1), Error::invalidRoute("invalid accountTag")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.name;
}

TEST(RelayEnrolmentMessages, ReplyRoundTripAndFields) {
    auto signer = *Ed25519Key::generate();
    auto transcript = *RelayCoding::offerTranscript(bytes('o', 16), bytes('n', 16), bytes('\x07', 32), bytes('\x09', 32));
    auto reply = RelayReplyMessage::make(1, phoneId, bytes('\x09', 32), " token\n", *signer.sign(transcript));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->pushToken(), "token");
    auto record = *reply->record();
    EXPECT_EQ(record.payload().find("pxPub"), std::string::npos);
    auto read = RelayReplyMessage::fromRecord(record);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, *reply);
    EXPECT_TRUE(Ed25519Key::verify(signer.publicKey(), transcript, read->sig()));
    // Signed over another offer, the signature does not verify.
    auto other = *RelayCoding::offerTranscript(bytes('p', 16), bytes('n', 16), bytes('\x07', 32), bytes('\x09', 32));
    EXPECT_FALSE(Ed25519Key::verify(signer.publicKey(), other, read->sig()));

    const auto base = reply->jsonObject();
    const std::vector<MemberCase> cases{
        {"no phoneId", "phoneId", std::nullopt, Error::invalidReply("missing phoneId")},
        {"other pxPub", "pxPub", JSONValue(base64Encode(bytes('\x08', 32))), Error::invalidReply("conflicting pxPub/encPublicKey")},
        {"no key", "encPublicKey", std::nullopt, Error::invalidReply("missing encPublicKey")},
        {"short key", "encPublicKey", JSONValue(base64Encode(bytes('\x08', 31))), Error::of(C::invalidPeerKey)},
        {"null token", "pushToken", JSONValue(nullptr), std::nullopt},
        {"number token", "pushToken", JSONValue(3), Error::invalidReply("pushToken must be a string")},
        {"blank token", "pushToken", JSONValue("   "), Error::invalidReply("invalid pushToken")},
        {"sig url form", "sig", JSONValue(RelayCoding::base64URLEncode(read->sig())), Error::invalidReply("invalid sig")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(RelayReplyMessage::fromRecord(recordWith(PadType::relayReply, base, c.member, c.value))), c.error) << c.name;
}

TEST(RelayEnrolmentMessages, RouteRoundTripAndDecoders) {
    auto route = *RelayRouteMessage::make(1, bytes('\xfb', 16), bytes('\xfb', 32), bytes('\xfb', 16), bytes('\xfb', 16));
    auto record = *route.record();
    EXPECT_EQ(RelayRouteMessage::fromRecord(record), route);
    const auto base = route.jsonObject();
    const std::vector<MemberCase> cases{
        {"routeId standard", "routeId", JSONValue(base64Encode(bytes('\xfb', 16))), Error::invalidRoute("invalid routeId")},
        {"routeToken standard", "routeToken", JSONValue(base64Encode(bytes('\xfb', 32))), std::nullopt},
        {"claimNonce url", "claimNonce", JSONValue(RelayCoding::base64URLEncode(bytes('\xfb', 16))), std::nullopt},
        {"accountTag standard", "accountTag", JSONValue(base64Encode(bytes('\xfb', 16))), Error::invalidRoute("invalid accountTag")},
        {"accountTag number", "accountTag", JSONValue(1), Error::invalidRoute("invalid accountTag")},
        {"no claimNonce", "claimNonce", std::nullopt, Error::invalidRoute("invalid claimNonce")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(RelayRouteMessage::fromRecord(recordWith(PadType::relayRoute, base, c.member, c.value))), c.error) << c.name;
}

TEST(RelayEnrolmentMessages, Capabilities) {
    auto parse = [](const char* text) { return PadCapabilities::fromJSON(*JSONValue::decode(text)); };
    auto both = parse(R"({"relay":1,"approve":2,"other":"x"})");
    ASSERT_TRUE(both.has_value());
    EXPECT_TRUE(both->supportsRelay());
    EXPECT_TRUE(both->supportsApprove());
    EXPECT_FALSE(both->supportsLanAnswer());
    EXPECT_EQ(JSONValue(both->jsonObject()), *JSONValue::decode(R"({"relay":1,"approve":2})"));
    for (const char* bad : {R"({"relay":0})", R"({"relay":-1,"approve":1})", R"({"relay":1.5})", R"({"approve":1,"relay":true})"})
        EXPECT_FALSE(parse(bad).has_value()) << bad;
    auto none = parse("{}");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, PadCapabilities{});
    EXPECT_TRUE(none->jsonObject().empty());
    EXPECT_EQ(parse(R"({"relay":2,"lanAnswer":1})")->supportsRelay(), false);

}

TEST(RelayEnrolmentLimits, TheDefaultEndpointIsTheRelayAddressPreferenceWhenItIsHTTPS) {
    testing::TempFolder folder("relay-endpoints");
    PreferencesStore defaults(folder.path() / "preferences.json");
    EXPECT_TRUE(RelayEnrolmentLimits::defaultEndpoints(defaults).empty()) << "unset: not configured";
    struct Case {
        const char* value;
        std::vector<std::string> endpoints;
    } cases[] = {
        {"https://relay.example/api", {"https://relay.example/api"}},
        {"", {}},
        {"http://relay.example", {}},
        {"wss://relay.example", {}},
        {"https://", {}},
        {"relay.example", {}},
    };
    for (const auto& c : cases) {
        defaults.set(RelayClient::baseURLKey, std::string(c.value));
        EXPECT_EQ(RelayEnrolmentLimits::defaultEndpoints(defaults), c.endpoints) << c.value;
    }
}

}  // namespace
}  // namespace vazadar
