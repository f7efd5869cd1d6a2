#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayConstants.hpp"
#include "VazadarPhonePad/Relay/RelayCounterStore.hpp"
#include "VazadarPhonePad/Relay/RelayEnvelopeCipher.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "tests/VazadarPhonePad/RelayEnvelopeVectors.hpp"
#include "tests/support/FailingSecureRandom.hpp"
#include "tests/support/RelayTestPhone.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using vazadar::testing::RelayTestPhone;

namespace {

using Result = std::expected<RelayOpenedEnvelope, RelayCoreError>;

JSON parsed(std::string_view text) {
    auto tree = parseJSON(text);
    EXPECT_TRUE(tree) << text;
    return tree ? *tree : JSON();
}

std::string randomBytes(int64_t count) { return *RelayCoding::randomBytes(count); }

std::shared_ptr<RelayEphemeralKey> ephemeralFrom(std::string_view raw) { return *RelayEphemeralKey::fromRawRepresentation(raw); }

constexpr int64_t now = 1767225600000;
constexpr int64_t skew = RelayConstants::maxClockSkewMs;

// Opens with no clock, no structure and no render checks.
RelayOpenPolicy lenient(bool eraseRequest = false) { return RelayOpenPolicy{std::nullopt, std::nullopt, skew, std::nullopt, false, false, eraseRequest}; }

}  // namespace

class RelayEnvelopeCipherTest : public ::testing::Test {
protected:
    RelayStaticKeyPair mac = *RelayStaticKeyPair::generate();
    RelayTestPhone phone;
    std::string routeId = randomBytes(16);
    std::string ca = randomBytes(8);
    RelayRouteContext context = *RelayRouteContext::make(routeId, mac.publicKeyRaw(), phone.pxPub(), mac);
    vazadar::testing::TempFolder folder{"relay-cipher"};
    std::shared_ptr<RelayCounterStore> counters = *RelayCounterStore::open(folder.path());

    // A message the phone starts, with `plaintext` as its exact plaintext.
    JSON initiated(std::string_view plaintext, const RelayTestPhone::Fixed& fixed = {}) {
        return parsed(phone.sealInitiated(routeId, mac.publicKeyRaw(), ca, plaintext, now + 60000, fixed));
    }
    Result openInitiated(const JSON& received, const RelayOpenPolicy& policy, RelayCounterStore* store = nullptr) {
        return RelayEnvelopeCipher::open(received, RelayDirection::phoneToMacInitiated, context, nullptr, store, policy);
    }
    // A Mac message to the phone that keeps its ephemeral for the answer, as the phone read it.
    std::pair<RelaySealedEnvelope, RelayTestPhone::Opened> request() {
        auto sealed = RelayEnvelopeCipher::sealMessage(RelayDirection::macToPhone, context, ca, JSON{{"kind", "request"}}, now, *counters,
                                                       std::nullopt, true);
        EXPECT_TRUE(sealed) << sealed.error();
        auto opened = phone.open(sealed->wireJson, routeId, mac.publicKeyRaw());
        EXPECT_TRUE(opened) << opened.error();
        return {std::move(*sealed), std::move(*opened)};
    }
};

TEST_F(RelayEnvelopeCipherTest, SealsAndOpensTheVectors) {
    for (const auto& v : vazadar::testing::relayEnvelopeVectors()) {
        SCOPED_TRACE(v.name);
        const bool fromMac = v.direction == RelayDirection::macToPhone;
        auto sender = *RelayStaticKeyPair::fromRawRepresentation(fromMac ? v.macStaticPrivate : v.phoneStaticPrivate);
        auto receiver = *RelayStaticKeyPair::fromRawRepresentation(fromMac ? v.phoneStaticPrivate : v.macStaticPrivate);
        auto ephemeral = ephemeralFrom(v.ephemeralPrivate);
        const auto pe = v.pe ? std::optional<std::string_view>(*v.pe) : std::nullopt;

        auto sealed = RelayEnvelopeCipher::seal(v.direction, v.route, v.eid, v.ca, v.mxPub, v.pxPub, sender, ephemeral, pe, v.exp, v.nonce,
                                                v.plaintext, false);
        ASSERT_TRUE(sealed) << sealed.error();
        EXPECT_EQ(sealed->wireJson, v.wire);
        EXPECT_EQ(sealed->aad, v.aad);
        EXPECT_EQ(*sealed->envelope.aad(), v.aad);
        EXPECT_EQ(*sealed->envelope.wireData(), v.wire);
        EXPECT_EQ(std::string(sealed->derived.kMsg.view()), v.kMsg);
        EXPECT_EQ(sealed->paddedPlaintextLen, sealed->envelope.sz() - 16);
        EXPECT_EQ(sealed->envelope.collapseId(), *RelayCoding::routeCaKey(v.route, v.ca));
        EXPECT_EQ(*RelayWireEnvelope::fromJSONData(v.wire), sealed->envelope);
        EXPECT_EQ(sealed->envelope.wireObject(), parsed(v.wire));
        EXPECT_TRUE(ephemeral->isErased());
        EXPECT_FALSE(sealed->retainedEphemeral);

        auto request = v.requestEphemeralPrivate ? ephemeralFrom(*v.requestEphemeralPrivate) : nullptr;
        auto opened = RelayEnvelopeCipher::open(parsed(v.wire), v.direction, v.route, v.mxPub, v.pxPub, receiver, request, nullptr,
                                                std::nullopt, lenient());
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(opened->plaintext, v.plaintext);
        EXPECT_EQ(opened->aad, v.aad);
        EXPECT_EQ(opened->envelope, sealed->envelope);
        EXPECT_EQ(opened->derived, sealed->derived);
        EXPECT_EQ(opened->plaintextObject.has_value(), v.plaintext.starts_with("{"));

        // The phone stand-in reads and writes the same bytes.
        RelayTestPhone fixedPhone(v.phoneStaticPrivate, std::string(32, 'e'));
        if (fromMac) {
            auto read = fixedPhone.open(v.wire, v.route, v.mxPub);
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(read->plaintext, v.plaintext);
        } else {
            RelayTestPhone::Fixed fixed{v.ephemeralPrivate, v.eid, v.nonce, std::nullopt};
            EXPECT_EQ(v.pe ? fixedPhone.sealAnswer(v.route, v.mxPub, v.ca, *v.pe, v.plaintext, v.exp, fixed)
                           : fixedPhone.sealInitiated(v.route, v.mxPub, v.ca, v.plaintext, v.exp, fixed),
                      v.wire);
        }
    }
}

TEST_F(RelayEnvelopeCipherTest, RequestAndAnswerWithThePhone) {
    auto sealed = RelayEnvelopeCipher::sealMessage(RelayDirection::macToPhone, context, ca, JSON{{"kind", "request"}, {"v", 9}, {"ctr", 99}},
                                                   now, *counters, std::nullopt, true);
    ASSERT_TRUE(sealed) << sealed.error();
    ASSERT_TRUE(sealed->retainedEphemeral);
    EXPECT_FALSE(sealed->retainedEphemeral->isErased());
    EXPECT_EQ(sealed->retainedEphemeral->publicKeyRaw(), sealed->envelope.ep());
    // The deadline is the jittered one of the clock.
    EXPECT_GE(sealed->envelope.exp(), now);
    EXPECT_LE(sealed->envelope.exp(), now + RelayConstants::maxJitterMs);

    auto read = phone.open(sealed->wireJson, routeId, mac.publicKeyRaw());
    ASSERT_TRUE(read) << read.error();
    // The caller's "v" and "ctr" give way to the envelope version and the reserved counter.
    EXPECT_EQ(read->plaintext, R"({"ctr":1,"kind":"request","v":2})");
    EXPECT_EQ(read->ca, ca);
    EXPECT_EQ(*counters->nextSendCounter(routeId), 2u);

    const std::string answer = phone.sealAnswer(routeId, mac.publicKeyRaw(), ca, read->ep, phone.message({{"decision", "allow"}}), now);
    const auto policy = RelayOpenPolicy::atTime(now, std::nullopt, ca, true, true, true);
    auto opened =
        RelayEnvelopeCipher::openData(answer, RelayDirection::phoneToMacAnswer, context, sealed->retainedEphemeral, counters.get(), policy);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->plaintextObject->at("decision"), "allow");
    EXPECT_EQ(opened->counter, 1u);
    EXPECT_EQ(opened->replayAcceptance, (RelayReplayAcceptance{1, 0, 0, false}));
    EXPECT_EQ(*counters->lastReceivedCounter(routeId), 1u);
    // The request's ephemeral is spent: the same answer cannot open twice.
    EXPECT_TRUE(sealed->retainedEphemeral->isErased());
    EXPECT_EQ(RelayEnvelopeCipher::openData(answer, RelayDirection::phoneToMacAnswer, context, sealed->retainedEphemeral, counters.get(),
                                            policy)
                  .error(),
              RelayCoreError::ephemeralKeyErased());

    // A message the phone starts opens once.
    const JSON instruction = parsed(phone.sealInitiated(routeId, mac.publicKeyRaw(), ca, phone.message({{"text", "go"}}), now));
    EXPECT_TRUE(openInitiated(instruction, RelayOpenPolicy::atTime(now, std::nullopt, ca, true, true, false), counters.get()));
    EXPECT_EQ(openInitiated(instruction, RelayOpenPolicy::atTime(now, std::nullopt, ca, true, true, false), counters.get()).error(),
              RelayCoreError::replayedCounter(2, 2));
}

TEST_F(RelayEnvelopeCipherTest, SealErasesTheEphemeralUnlessKept) {
    const std::string eid = randomBytes(16), nonce = randomBytes(12);
    auto seal = [&](const std::shared_ptr<RelayEphemeralKey>& ephemeral, std::string_view nonceBytes, std::string_view plaintext, bool keep,
                    RelayDirection direction = RelayDirection::macToPhone, std::optional<std::string_view> pe = std::nullopt) {
        return RelayEnvelopeCipher::seal(direction, routeId, eid, ca, mac.publicKeyRaw(), phone.pxPub(), mac, ephemeral, pe, now, nonceBytes,
                                         plaintext, keep);
    };
    // One byte pads to 240 bytes and seals to 256.
    auto used = *RelayEphemeralKey::make();
    auto sealed = seal(used, nonce, "x", false);
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ(sealed->envelope.sz(), 256);
    EXPECT_EQ(sealed->envelope.ct().size(), 256u);
    EXPECT_EQ(sealed->paddedPlaintextLen, 240);
    EXPECT_TRUE(used->isErased());
    EXPECT_FALSE(sealed->retainedEphemeral);

    auto kept = *RelayEphemeralKey::make();
    auto retained = seal(kept, nonce, "x", true);
    ASSERT_TRUE(retained);
    EXPECT_EQ(retained->retainedEphemeral, kept);
    EXPECT_FALSE(kept->isErased());

    // Failures erase it too, unless it is kept; the first failing check names itself.
    struct Failure {
        const char* name;
        std::string nonce;
        std::string plaintext;
        RelayDirection direction;
        std::optional<std::string> pe;
        RelayCoreError error;
    };
    const std::string peerEphemeral(32, 'p');
    const Failure failures[] = {
        {"short nonce", nonce.substr(1), "x", RelayDirection::macToPhone, std::nullopt, RelayCoreError::invalidFieldLength("nonce")},
        {"empty plaintext", nonce, "", RelayDirection::macToPhone, std::nullopt, RelayCoreError::emptyPlaintext()},
        {"too large", nonce, std::string(12289, 'x'), RelayDirection::macToPhone, std::nullopt, RelayCoreError::oversizePlaintext(12289)},
        {"pe to the phone", nonce, "x", RelayDirection::macToPhone, peerEphemeral, RelayCoreError::unexpectedPeerEphemeral()},
        {"answer without pe", nonce, "x", RelayDirection::phoneToMacAnswer, std::nullopt, RelayCoreError::missingPeerEphemeral()},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        for (bool keep : {false, true}) {
            auto ephemeral = *RelayEphemeralKey::make();
            auto result = seal(ephemeral, f.nonce, f.plaintext, keep, f.direction, f.pe);
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), f.error);
            EXPECT_EQ(ephemeral->isErased(), !keep);
        }
    }
    // An erased key seals nothing.
    EXPECT_EQ(seal(used, nonce, "x", false).error(), RelayCoreError::ephemeralKeyErased());
    EXPECT_EQ(RelayEnvelopeCipher::seal(RelayDirection::macToPhone, std::string(15, 'r'), "short", ca, mac.publicKeyRaw(), phone.pxPub(), mac,
                                        kept, std::nullopt, now, nonce, "x", true)
                  .error(),
              RelayCoreError::invalidFieldLength("route"));
}

TEST_F(RelayEnvelopeCipherTest, SealMessageReservesACounterOnlyForWhatFits) {
    {
        // Only the request direction may keep its ephemeral; refused before any random bytes.
        vazadar::testing::FailingSecureRandom failing;
        EXPECT_EQ(RelayEnvelopeCipher::sealMessage(RelayDirection::phoneToMacInitiated, context, ca, JSON::object(), now, *counters,
                                                   std::nullopt, true)
                      .error(),
                  RelayCoreError::invalidDirection(3));
        EXPECT_EQ(failing.calls(), 0);
    }
    auto sealMessage = [&](const JSON& object, std::string_view caBytes = {}) {
        return RelayEnvelopeCipher::sealMessage(RelayDirection::macToPhone, context, caBytes.empty() ? std::string_view(ca) : caBytes, object,
                                                now, *counters, std::nullopt, false);
    };
    // A message too large once "v" and the counter are added consumes nothing.
    const size_t room = RelayConstants::maxPlaintextBytes - std::string(R"({"ctr":1,"text":"","v":2})").size();
    EXPECT_EQ(sealMessage(JSON{{"text", std::string(room + 1, 'x')}}).error(), RelayCoreError::oversizePlaintext(12289));
    EXPECT_EQ(sealMessage(JSON{{"render", JSON{{"title", "t"}}}}).error(), RelayCoreError::invalidFieldLength("render"));
    EXPECT_EQ(sealMessage(JSON::array()).error(), RelayCoreError::invalidPlaintextJSON());
    EXPECT_EQ(sealMessage(JSON{{"n", std::numeric_limits<double>::infinity()}}).error(), RelayCoreError::invalidPlaintextJSON());
    EXPECT_EQ(*counters->nextSendCounter(routeId), 1u);
    EXPECT_FALSE(std::filesystem::exists(counters->fileURL()));

    // The largest message that fits, with its counter.
    auto full = sealMessage(JSON{{"text", std::string(room, 'x')}});
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->envelope.sz(), 12544);
    auto read = phone.open(full->wireJson, routeId, mac.publicKeyRaw());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->object.at("ctr"), 1);
    EXPECT_EQ(read->plaintext.size(), RelayConstants::maxPlaintextBytes);

    // A seal that fails after the reservation leaves the counter used.
    EXPECT_EQ(sealMessage(JSON{{"text", "x"}}, "7 bytes").error(), RelayCoreError::invalidFieldLength("ca"));
    EXPECT_EQ(*counters->nextSendCounter(routeId), 3u);
    auto next = sealMessage(JSON{{"text", "y"}});
    ASSERT_TRUE(next);
    EXPECT_EQ(phone.open(next->wireJson, routeId, mac.publicKeyRaw())->object.at("ctr"), 3);
}

TEST_F(RelayEnvelopeCipherTest, HeaderDecoding) {
    const JSON valid = initiated(R"({"v":2,"ctr":1})");
    const std::string route15 = RelayCoding::base64URLEncode(std::string(15, 'r'));
    struct Row {
        const char* name;
        std::function<void(JSON&)> change;
        RelayCoreError error;
    };
    const Row rows[] = {
        {"no v", [](JSON& o) { o.erase("v"); }, RelayCoreError::invalidFieldLength("v")},
        {"v as text", [](JSON& o) { o["v"] = "2"; }, RelayCoreError::invalidFieldLength("v")},
        {"v as boolean", [](JSON& o) { o["v"] = true; }, RelayCoreError::invalidFieldLength("v")},
        {"v 3", [](JSON& o) { o["v"] = 3; }, RelayCoreError::invalidVersion(3)},
        {"v 3 before a bad route", [&](JSON& o) {
             o["v"] = 3;
             o["route"] = route15;
         }, RelayCoreError::invalidVersion(3)},
        {"route of 15 bytes", [&](JSON& o) { o["route"] = route15; }, RelayCoreError::invalidFieldLength("route")},
        {"padded route", [](JSON& o) { o["route"] = o["route"].get<std::string>() + "=="; }, RelayCoreError::invalidFieldLength("route")},
        {"route with standard base64 characters", [](JSON& o) { o["route"] = base64Encode(std::string(16, '\xff')).substr(0, 22); },
         RelayCoreError::invalidFieldLength("route")},
        {"route as number", [](JSON& o) { o["route"] = 1; }, RelayCoreError::invalidFieldLength("route")},
        {"eid of 17 bytes", [](JSON& o) { o["eid"] = RelayCoding::base64URLEncode(std::string(17, 'e')); }, RelayCoreError::invalidFieldLength("eid")},
        {"no ca", [](JSON& o) { o.erase("ca"); }, RelayCoreError::invalidFieldLength("ca")},
        {"ca of 9 bytes", [](JSON& o) { o["ca"] = RelayCoding::base64URLEncode(std::string(9, 'c')); }, RelayCoreError::invalidFieldLength("ca")},
        {"ep of 31 bytes", [](JSON& o) { o["ep"] = base64Encode(std::string(31, 'k')); }, RelayCoreError::invalidFieldLength("ep")},
        {"ep in base64url", [](JSON& o) { o["ep"] = RelayCoding::base64URLEncode(std::string(32, '\xff')); }, RelayCoreError::invalidFieldLength("ep")},
        {"exp as text", [](JSON& o) { o["exp"] = "1"; }, RelayCoreError::invalidFieldLength("exp")},
        {"exp a fraction", [](JSON& o) { o["exp"] = 1.5; }, RelayCoreError::invalidFieldLength("exp")},
        {"no sz", [](JSON& o) { o.erase("sz"); }, RelayCoreError::invalidFieldLength("sz")},
        {"nonce of 11 bytes", [](JSON& o) { o["n"] = base64Encode(std::string(11, 'n')); }, RelayCoreError::invalidFieldLength("n")},
        {"ct not base64", [](JSON& o) { o["ct"] = "*"; }, RelayCoreError::invalidFieldLength("ct")},
        {"ct unpadded", [](JSON& o) { o["ct"] = o["ct"].get<std::string>() + "A"; }, RelayCoreError::invalidFieldLength("ct")},
        {"pe of 31 bytes", [](JSON& o) { o["pe"] = base64Encode(std::string(31, 'p')); }, RelayCoreError::invalidFieldLength("pe")},
        {"pe null", [](JSON& o) { o["pe"] = nullptr; }, RelayCoreError::invalidFieldLength("pe")},
        {"sz above the largest", [](JSON& o) { o["sz"] = 16640; }, RelayCoreError::oversizeCiphertext(16640)},
        {"sz off the steps", [](JSON& o) { o["sz"] = 300; }, RelayCoreError::invalidSizeAlignment(300)},
        {"ct shorter than sz", [](JSON& o) { o["ct"] = base64Encode(std::string(255, 'c')); }, RelayCoreError::invalidSizeAlignment(256)},
    };
    ASSERT_TRUE(RelayWireEnvelope::fromJSON(valid));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        JSON changed = valid;
        row.change(changed);
        auto envelope = RelayWireEnvelope::fromJSON(changed);
        ASSERT_FALSE(envelope);
        EXPECT_EQ(envelope.error(), row.error);
        // Opening reports the same.
        EXPECT_EQ(openInitiated(changed, lenient()).error(), row.error);
    }
    const auto notAnObject = RelayCoreError::malformedEnvelope("top-level JSON object expected");
    for (std::string_view bytes : {"[]", "{", "", "\"text\""}) {
        EXPECT_EQ(RelayWireEnvelope::fromJSONData(bytes).error(), notAnObject) << bytes;
        EXPECT_EQ(RelayEnvelopeCipher::openData(bytes, RelayDirection::phoneToMacInitiated, context, nullptr, nullptr, lenient()).error(),
                  notAnObject);
    }
    // The validating constructor checks in its own order.
    const std::string k(32, 'k');
    EXPECT_EQ(RelayWireEnvelope::make(1, "", "", "", "", std::nullopt, 0, 0, "", "").error(), RelayCoreError::invalidVersion(1));
    EXPECT_EQ(RelayWireEnvelope::make(2, routeId, std::string(16, 'e'), ca, k, std::string(31, 'p'), 0, 300, "", "").error(),
              RelayCoreError::invalidFieldLength("pe"));
    EXPECT_EQ(RelayWireEnvelope::make(2, routeId, std::string(16, 'e'), ca, k, std::nullopt, 0, 300, "", "").error(),
              RelayCoreError::invalidSizeAlignment(300));
    EXPECT_EQ(RelayWireEnvelope::make(2, routeId, std::string(16, 'e'), ca, k, std::nullopt, 0, 256, "", "").error(),
              RelayCoreError::invalidFieldLength("nonce"));
}

TEST_F(RelayEnvelopeCipherTest, OpenChecksInOrder) {
    auto [sealedRequest, read] = request();
    const auto& requestEphemeral = sealedRequest.retainedEphemeral;
    const std::string otherCa = randomBytes(8);
    const std::string past = std::to_string(now - 1);
    auto answer = [&](std::string_view plaintext, std::string_view pe, const RelayTestPhone::Fixed& fixed = {}) {
        return parsed(phone.sealAnswer(routeId, mac.publicKeyRaw(), ca, pe, plaintext, now, fixed));
    };
    auto tampered = [](JSON object, const char* key, JSON value) {
        object[key] = std::move(value);
        return object;
    };
    auto flipped = [](JSON object) {
        std::string ct = *RelayCoding::base64Decode(object["ct"].get<std::string>());
        ct[3] ^= 1;
        object["ct"] = base64Encode(ct);
        return object;
    };
    const std::string good = R"({"v":2,"ctr":5,"atMs":)" + std::to_string(now) + "}";
    const std::string expired = R"({"v":2,"ctr":5,"expiresAtMs":)" + past + "}";
    auto strict = [&](std::optional<std::string> expectedCa = std::nullopt) {
        return RelayOpenPolicy::atTime(now, std::nullopt, std::move(expectedCa), true, true, false);
    };
    auto nonZeroFill = [&] {
        std::string padded(240, '\0');
        padded[3] = 1;
        padded[4] = '1';
        padded[100] = 'x';
        return RelayTestPhone::Fixed{std::nullopt, std::nullopt, std::nullopt, padded};
    };
    const std::string wrongPe = (*RelayEphemeralKey::make())->publicKeyRaw();
    ASSERT_TRUE(counters->setCounters(routeId, std::nullopt, 5));

    struct Row {
        const char* name;
        JSON received;
        RelayDirection direction;
        RelayOpenPolicy policy;
        RelayCoreError error;
        std::string expectedRoute = {};
        std::string pxPub = {};
    };
    const auto initiatedDirection = RelayDirection::phoneToMacInitiated;
    const auto answerDirection = RelayDirection::phoneToMacAnswer;
    const JSON plain = initiated(good);
    const JSON plainAnswer = answer(good, read.ep);
    const Row rows[] = {
        {"expected route", flipped(plain), initiatedDirection, strict(), RelayCoreError::invalidFieldLength("expectedRoute"), "short"},
        {"keys", flipped(plain), initiatedDirection, strict(), RelayCoreError::invalidKeyLength(), {}, "short"},
        {"header before route", tampered(plain, "v", 3), initiatedDirection, strict(), RelayCoreError::invalidVersion(3), randomBytes(16)},
        {"route before ca", plain, initiatedDirection, strict(otherCa), RelayCoreError::routeMismatch(), randomBytes(16)},
        {"ca before peer ephemeral", tampered(plain, "pe", base64Encode(read.ep)), initiatedDirection, strict(otherCa),
         RelayCoreError::collapseTokenMismatch()},
        {"unexpected pe before decryption", flipped(tampered(plain, "pe", base64Encode(read.ep))), initiatedDirection, strict(),
         RelayCoreError::unexpectedPeerEphemeral()},
        {"an answer without pe", flipped(plain), answerDirection, strict(), RelayCoreError::missingPeerEphemeral()},
        {"pe of another request before decryption", flipped(answer(good, wrongPe)), answerDirection, strict(),
         RelayCoreError::peerEphemeralMismatch()},
        {"low-order ep before decryption", flipped(tampered(plain, "ep", base64Encode(std::string(32, '\0')))), initiatedDirection, strict(),
         RelayCoreError::lowOrderPoint()},
        {"changed ciphertext", flipped(initiated(expired)), initiatedDirection, strict(), RelayCoreError::aeadOpenFailed()},
        {"added header key", tampered(initiated(expired), "extra", 1), initiatedDirection, strict(), RelayCoreError::aeadOpenFailed()},
        {"changed deadline", tampered(plain, "exp", 1), initiatedDirection, strict(), RelayCoreError::aeadOpenFailed()},
        {"answer opened as initiated", plainAnswer, initiatedDirection, lenient(), RelayCoreError::unexpectedPeerEphemeral()},
        {"initiated opened as answer", plain, answerDirection, lenient(), RelayCoreError::missingPeerEphemeral()},
        {"padding before structure", initiated("", nonZeroFill()), initiatedDirection, strict(), RelayCoreError::invalidPadding()},
        {"no object when structure is required", initiated("not json"), initiatedDirection, strict(), RelayCoreError::invalidPlaintextJSON()},
        {"no version before the clock", initiated(R"({"ctr":6,"expiresAtMs":)" + past + "}"), initiatedDirection, strict(),
         RelayCoreError::invalidVersion(-1)},
        {"version 3", initiated(R"({"v":3,"ctr":6})"), initiatedDirection, strict(), RelayCoreError::invalidVersion(3)},
        {"no counter before the clock", initiated(R"({"v":2,"expiresAtMs":)" + past + "}"), initiatedDirection, strict(),
         RelayCoreError::invalidCounter(0)},
        {"render before the clock", initiated(R"({"v":2,"ctr":6,"render":{"title":"t"},"expiresAtMs":)" + past + "}"), initiatedDirection,
         strict(), RelayCoreError::invalidFieldLength("render")},
        {"state hash before the clock",
         initiated(R"({"v":2,"ctr":6,"stateHash":"00","render":{"title":"t","body":"","options":[],"actions":[],"complete":true},"expiresAtMs":)" +
                   past + "}"),
         initiatedDirection, strict(), RelayCoreError::stateHashMismatch()},
        {"the clock before replay", initiated(expired), initiatedDirection, strict(), RelayCoreError::expired(now - 1, now)},
        {"replay", initiated(good), initiatedDirection, strict(), RelayCoreError::replayedCounter(5, 5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool answering = row.direction == answerDirection;
        auto opened = RelayEnvelopeCipher::open(row.received, row.direction, row.expectedRoute.empty() ? routeId : row.expectedRoute,
                                                mac.publicKeyRaw(), row.pxPub.empty() ? phone.pxPub() : row.pxPub, mac,
                                                answering && row.received.contains("pe") ? requestEphemeral : nullptr, counters.get(),
                                                std::nullopt, row.policy);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), row.error);
    }
    // Nothing above stored a counter or spent the request's ephemeral.
    EXPECT_EQ(*counters->lastReceivedCounter(routeId), 5u);
    EXPECT_FALSE(requestEphemeral->isErased());

    // An erased request ephemeral opens nothing, before any agreement.
    auto spent = *RelayEphemeralKey::fromRawRepresentation(std::string(32, 's'));
    spent->erase();
    EXPECT_EQ(RelayEnvelopeCipher::open(answer(good, spent->publicKeyRaw()), answerDirection, context, spent, nullptr, lenient()).error(),
              RelayCoreError::ephemeralKeyErased());

    // Without the checks that were failing, the same messages open.
    EXPECT_TRUE(RelayEnvelopeCipher::open(plainAnswer, answerDirection, context, requestEphemeral, nullptr, lenient()));
    EXPECT_TRUE(openInitiated(initiated(R"({"v":2,"ctr":6,"render":{"title":"t"}})"), lenient()));
    EXPECT_TRUE(openInitiated(initiated("not json"), lenient()));
}

TEST_F(RelayEnvelopeCipherTest, TimeChecks) {
    const int64_t min = std::numeric_limits<int64_t>::min();
    struct Row {
        const char* name;
        std::string plaintext;
        std::optional<int64_t> deadline;
        std::optional<RelayCoreError> error;
    };
    auto with = [](const char* key, int64_t value) { return R"({"v":2,"ctr":1,")" + std::string(key) + "\":" + std::to_string(value) + "}"; };
    const Row rows[] = {
        {"deadline now", with("atMs", now), now, std::nullopt},
        {"deadline passed", with("atMs", now), now - 1, RelayCoreError::expired(now - 1, now)},
        {"deadline before the message's own", with("expiresAtMs", now - 5), now - 1, RelayCoreError::expired(now - 1, now)},
        {"request expiring now", R"({"v":2,"ctr":1,"request":{"expiresAtMs":)" + std::to_string(now) + "}}", std::nullopt, std::nullopt},
        {"request expired", R"({"v":2,"ctr":1,"request":{"expiresAtMs":)" + std::to_string(now - 1) + "}}", std::nullopt,
         RelayCoreError::expired(now - 1, now)},
        {"request before the message", R"({"v":2,"ctr":1,"expiresAtMs":1,"request":{"expiresAtMs":2}})", std::nullopt,
         RelayCoreError::expired(2, now)},
        {"message expired", with("expiresAtMs", now - 1), std::nullopt, RelayCoreError::expired(now - 1, now)},
        {"expiry before skew", R"({"v":2,"ctr":1,"atMs":0,"expiresAtMs":1})", std::nullopt, RelayCoreError::expired(1, now)},
        {"skew at the limit behind", with("atMs", now - skew), std::nullopt, std::nullopt},
        {"skew at the limit ahead", with("atMs", now + skew), std::nullopt, std::nullopt},
        {"skew past the limit ahead", with("atMs", now + skew + 1), std::nullopt, RelayCoreError::clockSkewExceeded(now + skew + 1, now, skew)},
        {"skew past the limit behind", with("atMs", now - skew - 1), std::nullopt, RelayCoreError::clockSkewExceeded(now - skew - 1, now, skew)},
        {"skew that overflows", with("atMs", min), std::nullopt, RelayCoreError::clockSkewExceeded(min, now, skew)},
        {"times that are no integers", R"({"v":2,"ctr":1,"atMs":"0","expiresAtMs":true,"request":[]})", std::nullopt, std::nullopt},
        {"no object, deadline passed", "plain text", now - 1, RelayCoreError::expired(now - 1, now)},
        {"no object, deadline now", "plain text", now, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const JSON received = initiated(row.plaintext);
        auto opened = openInitiated(received, RelayOpenPolicy::atTime(now, row.deadline, std::nullopt, false, false, false));
        if (row.error) {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), *row.error);
            // Without a clock no time is checked, and the envelope's own deadline never is.
            EXPECT_TRUE(openInitiated(received, RelayOpenPolicy{std::nullopt, row.deadline, skew, std::nullopt, false, false, false}));
        } else {
            EXPECT_TRUE(opened) << opened.error();
        }
    }
}

TEST_F(RelayEnvelopeCipherTest, CounterAcceptance) {
    struct Row {
        const char* name;
        std::string plaintext;
        std::optional<uint64_t> lastCounter;
        std::optional<uint64_t> counter;
        std::optional<RelayReplayAcceptance> acceptance;
        std::optional<RelayCoreError> error;
    };
    const Row rows[] = {
        {"next after 5", R"({"ctr":6})", 5, 6, RelayReplayAcceptance{6, 5, 0, false}, std::nullopt},
        {"63 skipped", R"({"ctr":69})", 5, 69, RelayReplayAcceptance{69, 5, 63, false}, std::nullopt},
        {"64 skipped", R"({"ctr":70})", 5, 70, RelayReplayAcceptance{70, 5, 64, true}, std::nullopt},
        {"counter as a whole fraction", R"({"ctr":7.0})", 5, 7, RelayReplayAcceptance{7, 5, 1, false}, std::nullopt},
        {"replayed", R"({"ctr":5})", 5, std::nullopt, std::nullopt, RelayCoreError::replayedCounter(5, 5)},
        {"older", R"({"ctr":4})", 5, std::nullopt, std::nullopt, RelayCoreError::replayedCounter(4, 5)},
        {"zero", R"({"ctr":0})", 5, std::nullopt, std::nullopt, RelayCoreError::invalidCounter(0)},
        {"zero without a replay check", R"({"ctr":0})", std::nullopt, std::nullopt, std::nullopt, RelayCoreError::invalidCounter(0)},
        {"negative", R"({"ctr":-1})", std::nullopt, std::nullopt, std::nullopt, RelayCoreError::invalidCounter(0)},
        {"text", R"({"ctr":"6"})", 5, std::nullopt, std::nullopt, RelayCoreError::invalidCounter(0)},
        {"missing", R"({"x":1})", 5, std::nullopt, std::nullopt, RelayCoreError::invalidCounter(0)},
        {"missing without a replay check", R"({"x":1})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no object", "[6]", 5, std::nullopt, std::nullopt, RelayCoreError::invalidCounter(0)},
        {"no object without a replay check", "[6]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto opened = RelayEnvelopeCipher::openWithLastCounter(initiated(row.plaintext), RelayDirection::phoneToMacInitiated, context, nullptr,
                                                               row.lastCounter, lenient());
        if (row.error) {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), *row.error);
            continue;
        }
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(opened->counter, row.counter);
        EXPECT_EQ(opened->replayAcceptance, row.acceptance);
    }
    // A last counter only checks; the counter store accepts and stores.
    EXPECT_FALSE(std::filesystem::exists(counters->fileURL()));
    const JSON received = initiated(R"({"ctr":3})");
    auto accepted = openInitiated(received, lenient(), counters.get());
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(accepted->replayAcceptance, (RelayReplayAcceptance{3, 0, 2, false}));
    EXPECT_EQ(*counters->lastReceivedCounter(routeId), 3u);
    EXPECT_EQ(openInitiated(received, lenient(), counters.get()).error(), RelayCoreError::replayedCounter(3, 3));
    EXPECT_EQ(openInitiated(initiated(R"({"x":1})"), lenient(), counters.get()).error(), RelayCoreError::invalidCounter(0));
}
