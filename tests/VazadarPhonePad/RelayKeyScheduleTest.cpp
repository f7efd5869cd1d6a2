#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "VazadarPhonePad/Relay/RelayEphemeralKey.hpp"
#include "VazadarPhonePad/Relay/RelayKeySchedule.hpp"
#include "VazadarPhonePad/Relay/RelayStaticKeyPair.hpp"
#include "VazadarPhonePad/Relay/RelayStreamDirection.hpp"
#include "tests/VazadarPhonePad/RelayEnvelopeVectors.hpp"

using namespace vazadar;
using vazadar::testing::relayEnvelopeVectors;

namespace {

std::string bytes(const SecretBytes& secret) { return std::string(secret.view()); }
SecretBytes secret(std::string_view bytes) { return SecretBytes(bytes); }

const std::string route(16, '\x01'), eid(16, '\x02'), ca(8, '\x03'), mxPub(32, '\x04'), pxPub(32, '\x05'), ep(32, '\x06'), pe(32, '\x07');
const SecretBytes staticZ(std::string(32, '\x08')), ephemeralZ(std::string(32, '\x09'));

}  // namespace

TEST(RelayKeyScheduleTest, MatchesTheVectors) {
    for (const auto& v : relayEnvelopeVectors()) {
        SCOPED_TRACE(v.name);
        const bool fromMac = v.direction == RelayDirection::macToPhone;
        const std::string& sealer = fromMac ? v.macStaticPrivate : v.phoneStaticPrivate;
        auto ephemeral = RelayEphemeralKey::fromRawRepresentation(v.ephemeralPrivate);
        ASSERT_TRUE(ephemeral);
        EXPECT_EQ((*ephemeral)->publicKeyRaw(), v.ep);

        // The sender's side.
        auto staticZ = RelayKeySchedule::sharedSecret(sealer, fromMac ? v.pxPub : v.mxPub);
        auto ephemeralZ = (*ephemeral)->sharedSecret(v.pe ? *v.pe : fromMac ? v.pxPub : v.mxPub);
        ASSERT_TRUE(staticZ && ephemeralZ);
        EXPECT_EQ(bytes(*staticZ), v.staticZ);
        EXPECT_EQ(bytes(*ephemeralZ), v.ephemeralZ);
        auto derived = RelayKeySchedule::deriveKeys(v.direction, v.route, v.eid, v.ca, v.mxPub, v.pxPub, *staticZ, *ephemeralZ, v.ep,
                                                    v.pe ? std::optional<std::string_view>(*v.pe) : std::nullopt);
        ASSERT_TRUE(derived) << derived.error();
        EXPECT_EQ(derived->salt, RelayCoding::sha256(v.transcript));
        EXPECT_EQ(derived->salt, v.salt);
        EXPECT_EQ(bytes(derived->kAuth), v.kAuth);
        EXPECT_EQ(bytes(derived->kMsg), v.kMsg);
        EXPECT_EQ(v.transcript.size(), v.pe ? 184u : 152u);

        // The receiver's agreements give the same secrets.
        const std::string& opener = fromMac ? v.phoneStaticPrivate : v.macStaticPrivate;
        EXPECT_EQ(bytes(*RelayKeySchedule::sharedSecret(opener, fromMac ? v.mxPub : v.pxPub)), v.staticZ);
        const std::string& ephemeralOpener = v.requestEphemeralPrivate ? *v.requestEphemeralPrivate : opener;
        EXPECT_EQ(bytes(*RelayKeySchedule::sharedSecret(ephemeralOpener, v.ep)), v.ephemeralZ);
    }
}

TEST(RelayKeyScheduleTest, AgreementsRefuseBadKeys) {
    auto key = RelayStaticKeyPair::generate();
    ASSERT_TRUE(key);
    // A low-order point gives no key, never an all-zero one.
    EXPECT_EQ(key->sharedSecret(std::string(32, '\0')).error(), RelayCoreError::lowOrderPoint());
    std::string one(32, '\0');
    one[0] = 1;
    EXPECT_EQ(key->sharedSecret(one).error(), RelayCoreError::lowOrderPoint());
    EXPECT_EQ(key->sharedSecret(std::string(31, 'a')).error(), RelayCoreError::invalidKeyLength());
    EXPECT_EQ(RelayKeySchedule::sharedSecret(std::string(31, 'a'), key->publicKeyRaw()).error(), RelayCoreError::invalidKeyLength());
    EXPECT_EQ(RelayKeySchedule::sharedSecret(std::string(32, 'a'), std::string(33, 'b')).error(), RelayCoreError::invalidKeyLength());

    auto ephemeral = RelayEphemeralKey::make();
    ASSERT_TRUE(ephemeral);
    EXPECT_EQ((*ephemeral)->sharedSecret(std::string(32, '\0')).error(), RelayCoreError::lowOrderPoint());
    EXPECT_FALSE((*ephemeral)->isErased());
    // The one-shot agreement erases the key even when the peer key is refused.
    EXPECT_EQ((*ephemeral)->consumeSharedSecret(std::string(31, 'a')).error(), RelayCoreError::invalidKeyLength());
    EXPECT_TRUE((*ephemeral)->isErased());
    EXPECT_EQ((*ephemeral)->sharedSecret(key->publicKeyRaw()).error(), RelayCoreError::ephemeralKeyErased());
    // The length is checked before the erased state.
    EXPECT_EQ((*ephemeral)->sharedSecret(std::string(31, 'a')).error(), RelayCoreError::invalidKeyLength());

    auto live = RelayEphemeralKey::make();
    auto consumed = (*live)->consumeSharedSecret(key->publicKeyRaw());
    ASSERT_TRUE(consumed);
    EXPECT_EQ(*consumed, *key->sharedSecret((*live)->publicKeyRaw()));
    EXPECT_TRUE((*live)->isErased());
}

TEST(RelayKeyScheduleTest, DeriveKeysChecksItsInputsInOrder) {
    const auto derive = [](RelayDirection direction, std::string_view routeId, const SecretBytes& s, const SecretBytes& e,
                           std::optional<std::string_view> peerEphemeral) {
        return RelayKeySchedule::deriveKeys(direction, routeId, eid, ca, mxPub, pxPub, s, e, ep, peerEphemeral);
    };
    const SecretBytes zero(std::string(32, '\0'));
    const auto lengthError = RelayCoreError::invalidFieldLength("deriveKeys");
    // Lengths come before everything, zero secrets before the peer ephemeral.
    EXPECT_EQ(derive(RelayDirection::phoneToMacAnswer, std::string(15, 'r'), zero, zero, std::nullopt).error(), lengthError);
    EXPECT_EQ(derive(RelayDirection::macToPhone, route, secret(std::string(31, 'z')), ephemeralZ, std::nullopt).error(), lengthError);
    EXPECT_EQ(RelayKeySchedule::deriveKeys(RelayDirection::macToPhone, route, eid, ca, mxPub, pxPub, staticZ, ephemeralZ, "short", std::nullopt)
                  .error(),
              lengthError);
    EXPECT_EQ(derive(RelayDirection::phoneToMacAnswer, route, zero, ephemeralZ, std::nullopt).error(), RelayCoreError::lowOrderPoint());
    EXPECT_EQ(derive(RelayDirection::macToPhone, route, staticZ, zero, pe).error(), RelayCoreError::lowOrderPoint());
    EXPECT_EQ(derive(RelayDirection::phoneToMacAnswer, route, staticZ, ephemeralZ, std::nullopt).error(), RelayCoreError::missingPeerEphemeral());
    EXPECT_EQ(derive(RelayDirection::phoneToMacAnswer, route, staticZ, ephemeralZ, std::string_view(pe).substr(1)).error(),
              RelayCoreError::missingPeerEphemeral());
    EXPECT_EQ(derive(RelayDirection::macToPhone, route, staticZ, ephemeralZ, pe).error(), RelayCoreError::unexpectedPeerEphemeral());
    EXPECT_EQ(derive(RelayDirection::phoneToMacInitiated, route, staticZ, ephemeralZ, pe).error(), RelayCoreError::unexpectedPeerEphemeral());
}

TEST(RelayKeyScheduleTest, KeysFollowDirectionAndSecrets) {
    auto toPhone = RelayKeySchedule::deriveKeys(RelayDirection::macToPhone, route, eid, ca, mxPub, pxPub, staticZ, ephemeralZ, ep, std::nullopt);
    auto initiated =
        RelayKeySchedule::deriveKeys(RelayDirection::phoneToMacInitiated, route, eid, ca, mxPub, pxPub, staticZ, ephemeralZ, ep, std::nullopt);
    ASSERT_TRUE(toPhone && initiated);
    EXPECT_NE(toPhone->kAuth, initiated->kAuth);
    EXPECT_NE(toPhone->kMsg, initiated->kMsg);

    const SecretBytes otherEphemeralZ(std::string(32, '\x0a'));
    auto otherEphemeral =
        RelayKeySchedule::deriveKeys(RelayDirection::macToPhone, route, eid, ca, mxPub, pxPub, staticZ, otherEphemeralZ, ep, std::nullopt);
    ASSERT_TRUE(otherEphemeral);
    EXPECT_EQ(otherEphemeral->kAuth, toPhone->kAuth);
    EXPECT_NE(otherEphemeral->kMsg, toPhone->kMsg);

    // Key material never reaches text.
    std::ostringstream text;
    text << *toPhone;
    EXPECT_EQ(text.str(), "RelayDerivedKeys(<redacted>)");
    EXPECT_EQ(toPhone->description(), "RelayDerivedKeys(<redacted>)");
}

TEST(RelayKeyScheduleTest, HKDFFollowsRFC5869) {
    // RFC 5869, test case 1.
    auto okm = RelayKeySchedule::hkdf(std::string(22, '\x0b'), *RelayCoding::hexDecode("000102030405060708090a0b0c"),
                                      *RelayCoding::hexDecode("f0f1f2f3f4f5f6f7f8f9"), 42);
    ASSERT_TRUE(okm);
    EXPECT_EQ(RelayCoding::hex(okm->view()),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(RelayKeyScheduleTest, DirectionsAndTheirRawValues) {
    EXPECT_EQ(allCases<RelayDirection>.size(), 3u);
    for (uint8_t raw : {1, 2, 3}) EXPECT_EQ(rawValue(*relayDirection(raw)), raw);
    EXPECT_FALSE(relayDirection(0));
    EXPECT_FALSE(relayDirection(4));
    EXPECT_EQ(toString(RelayDirection::phoneToMacAnswer), "phoneToMacAnswer");
    // Stream directions travel as their raw text.
    EXPECT_EQ(toJSON(RelayStreamDirection::phoneToMac), JSON("phoneToMac"));
    EXPECT_EQ(fromString<RelayStreamDirection>("macToPhone"), RelayStreamDirection::macToPhone);
    EXPECT_FALSE(fromString<RelayStreamDirection>("MacToPhone"));
}
