#include "VazadarPhonePad/Relay/RelayPadTunnel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarPhonePad/Trust/PadIdentity.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/VazadarPhonePad/PadRecordPrinting.hpp"
#include "tests/support/PhoneStandIn.hpp"
#include "tests/support/RelayTunnelPhone.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::RelayTunnelPhone;
using E = RelayPadTunnelError;
using State = RelayPadTunnel::State;

const std::string fingerprint(64, 'a');

std::string bytes(char c, size_t n = 32) { return std::string(n, c); }

// Any failure of a variant error as the tunnel's own error.
template <class T, class V>
std::optional<E> tunnelError(const std::expected<T, V>& result) {
    if (result) return std::nullopt;
    if constexpr (std::is_same_v<V, E>) return result.error();
    else if (auto e = std::get_if<E>(&result.error())) return *e;
    return std::nullopt;
}

// The SHA-256 of the transcript stands in for the identity signature.
std::optional<std::string> digestSigner(std::string_view message) {
    auto digest = *sha256(message);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

RelayPadTunnel::Parameters parameters(std::string phoneEdPub) {
    return RelayPadTunnel::Parameters{.tunnelId = "tunnel-1",
                                      .macId = "mac-1",
                                      .macFingerprint = fingerprint,
                                      .phoneId = "phone-1",
                                      .phoneEdPub = std::move(phoneEdPub),
                                      .certificateDER = "cert-der",
                                      .signer = digestSigner,
                                      .injectedMacEph = std::nullopt,
                                      .injectedMacNonce = std::nullopt};
}

RelayPadTunnel::Init initOf(const RelayTunnelPhone::InitFields& fields) { return {fields.ep, fields.nonce, fields.sig}; }

TEST(RelayPadTunnel, PhoneOpensTunnelOverPadIdentityAndRecordsFlowBothWays) {
    testing::TempFolder folder;
    auto identity = PadIdentity::loadOrCreate(folder.path() / "PhonePad");
    ASSERT_TRUE(identity.has_value());
    RelayTunnelPhone phone;
    auto tunnel = RelayPadTunnel::make("tunnel-7", "mac-7", "phone-7", phone.edPub(), **identity);
    ASSERT_TRUE(tunnel.has_value());
    EXPECT_EQ((*tunnel)->macFingerprint(), (*identity)->fingerprint());

    auto accept = (*tunnel)->deriveKeys(initOf(phone.init("tunnel-7", "mac-7", (*identity)->fingerprint(), "phone-7")));
    ASSERT_TRUE(accept.has_value());
    EXPECT_EQ((*tunnel)->state(), State::established);
    EXPECT_EQ(accept->cert, base64Encode((*identity)->certificateDER()));
    auto accepted = phone.accept(accept->ep, accept->nonce, accept->cert, accept->sig);
    ASSERT_TRUE(accepted.has_value()) << accepted.error();

    // Computer to phone: one pad record per tunnel record, read by the phone's own framing.
    testing::PhoneStandIn pad;
    const PadRecord ready(PadType::ready, "{}");
    const PadRecord frame(PadType::frame, std::string("\x01\x00\xff", 3));
    for (const auto& [record, seq] : {std::pair{ready, 1u}, std::pair{frame, 2u}}) {
        auto sealed = (*tunnel)->seal(record.encoded());
        ASSERT_TRUE(sealed.has_value());
        EXPECT_EQ(sealed->seq, seq);
        auto opened = phone.open(sealed->seq, sealed->ct);
        ASSERT_TRUE(opened.has_value()) << opened.error();
        EXPECT_EQ(pad.receive(*opened), (std::vector<testing::PhoneStandIn::Record>{{rawValue(record.type()), record.payload()}}));
    }

    // Phone to computer: a record split across two messages comes out once; one message may
    // finish one record and carry another whole.
    const std::string hello = testing::PhoneStandIn::frame(rawValue(PadType::hello), R"({"v":1})");
    const std::string pong = testing::PhoneStandIn::frame(rawValue(PadType::ready), "{}");
    auto first = phone.seal(hello.substr(0, 3));
    auto part = (*tunnel)->receive(first.seq, first.ct);
    ASSERT_TRUE(part.has_value());
    EXPECT_TRUE(part->empty());
    auto second = phone.seal(hello.substr(3) + pong);
    auto whole = (*tunnel)->receive(second.seq, second.ct);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, (std::vector<PadRecord>{PadRecord(PadType::hello, R"({"v":1})"), PadRecord(PadType::ready, "{}")}));
}

TEST(RelayPadTunnel, PhoneRefusesAcceptFromAnotherCertificateOrSignature) {
    testing::TempFolder folder;
    auto identity = *PadIdentity::loadOrCreate(folder.path() / "a");
    auto other = *PadIdentity::loadOrCreate(folder.path() / "b");
    for (bool wrongCertificate : {true, false}) {
        RelayTunnelPhone phone;
        auto tunnel = *RelayPadTunnel::make("t", "m", "p", phone.edPub(), *identity);
        auto accept = *tunnel->deriveKeys(initOf(phone.init("t", "m", identity->fingerprint(), "p")));
        if (wrongCertificate) accept.cert = base64Encode(other->certificateDER());
        else accept.sig = base64Encode(*other->sign("something else"));
        auto refused = phone.accept(accept.ep, accept.nonce, accept.cert, accept.sig);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), wrongCertificate ? "certificate fingerprint" : "accept signature");
    }
}

TEST(RelayPadTunnel, KnownAnswerWithInjectedEphemeralAndNonce) {
    RelayTunnelPhone phone(bytes('\x01'), bytes('\x02'), bytes('\x03'));
    auto p = parameters(phone.edPub());
    p.macFingerprint = std::string(64, 'A');  // kept and used lower-cased
    p.injectedMacEph = *X25519Key::fromRawPrivate(bytes('\x04'));
    p.injectedMacNonce = bytes('\x05');
    auto tunnel = *RelayPadTunnel::make(std::move(p));
    EXPECT_EQ(tunnel->macFingerprint(), std::string(64, 'a'));
    auto init = initOf(phone.init("tunnel-1", "mac-1", std::string(64, 'a'), "phone-1"));
    auto accept = tunnel->deriveKeys(init);
    ASSERT_TRUE(accept.has_value());
    // The same init always gives the same answer.
    auto again = *RelayPadTunnel::make([&] {
        auto q = parameters(phone.edPub());
        q.injectedMacEph = *X25519Key::fromRawPrivate(bytes('\x04'));
        q.injectedMacNonce = bytes('\x05');
        return q;
    }());
    EXPECT_EQ(*again->deriveKeys(init), *accept);
    EXPECT_EQ(accept->jsonObject(), (JSON{{"type", "tunnel_accept"},
                                          {"tunnelId", "tunnel-1"},
                                          {"ep", accept->ep},
                                          {"nonce", accept->nonce},
                                          {"cert", base64Encode("cert-der")},
                                          {"sig", accept->sig}}));
}

// Vector computed apart from this code (fingerprint "ab" x 32, the rest as above).
TEST(RelayPadTunnel, KnownAnswerPinsAcceptAndFirstRecords) {
    RelayTunnelPhone phone(bytes('\x01'), bytes('\x02'), bytes('\x03'));
    auto p = parameters(phone.edPub());
    p.macFingerprint = "";
    for (int i = 0; i < 32; ++i) p.macFingerprint += "AB";
    p.injectedMacEph = *X25519Key::fromRawPrivate(bytes('\x04'));
    p.injectedMacNonce = bytes('\x05');
    auto tunnel = *RelayPadTunnel::make(std::move(p));
    auto accept = tunnel->deriveKeys(initOf(phone.init("tunnel-1", "mac-1", tunnel->macFingerprint(), "phone-1")));
    ASSERT_TRUE(accept.has_value());
    EXPECT_EQ(accept->ep, "rAGyIJ6GNU+4UyN7XeD0+rE8f8v0M6YcAZNpYX/s8Qs=");
    EXPECT_EQ(accept->nonce, "BQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU=");
    EXPECT_EQ(accept->sig, "71TuV2hkl3zfPZ5gfvBQ8X7QF/TbRYMRzZMMeVwoFt4=");
    auto m2p = tunnel->seal("hello");
    ASSERT_TRUE(m2p.has_value());
    EXPECT_EQ(*m2p, (RelayPadTunnel::EncryptedRecord{1, "6Zjv6daSGw+Ti5IGIRf9jAi/XMeN"}));
    EXPECT_EQ(m2p->jsonObject("tunnel-1"), (JSON{{"type", "tunnel_data"}, {"tunnelId", "tunnel-1"}, {"seq", 1}, {"ct", m2p->ct}}));
    auto p2m = tunnel->open(1, "sb54TRPGRFzRGig/lC7n5UEnVZhS");
    ASSERT_TRUE(p2m.has_value());
    EXPECT_EQ(*p2m, "world");
}

TEST(RelayPadTunnel, ConstructionChecksInOrder) {
    const std::string key = bytes('k');
    struct Case {
        const char* name;
        std::function<void(RelayPadTunnel::Parameters&)> change;
        std::optional<E> error;
    };
    const std::vector<Case> cases{
        {"all good", [](auto&) {}, std::nullopt},
        {"empty tunnel id", [](auto& p) { p.tunnelId = ""; }, E::invalidField("identifier")},
        {"tunnel id of 257 bytes", [](auto& p) { p.tunnelId = std::string(257, 't'); }, E::invalidField("identifier")},
        {"tunnel id of 256 bytes", [](auto& p) { p.tunnelId = std::string(256, 't'); }, std::nullopt},
        {"empty mac id", [](auto& p) { p.macId = ""; }, E::invalidField("identifier")},
        {"phone id of 257 bytes", [](auto& p) { p.phoneId = std::string(257, 'p'); }, E::invalidField("identifier")},
        {"63-character fingerprint", [](auto& p) { p.macFingerprint.pop_back(); }, E::invalidField("fingerprint")},
        {"empty certificate", [](auto& p) { p.certificateDER = ""; }, E::invalidField("fingerprint")},
        {"non-hex fingerprint", [](auto& p) { p.macFingerprint = std::string(64, 'z'); }, std::nullopt},
        {"phone key of 31 bytes", [](auto& p) { p.phoneEdPub.pop_back(); }, E::invalidKey()},
        {"injected nonce of 31 bytes", [](auto& p) { p.injectedMacNonce = bytes('n', 31); }, E::invalidField("macNonce")},
        {"identifier checked before key", [](auto& p) { p.macId = "", p.phoneEdPub = ""; }, E::invalidField("identifier")},
    };
    for (const auto& c : cases) {
        auto p = parameters(key);
        c.change(p);
        auto tunnel = RelayPadTunnel::make(std::move(p));
        EXPECT_EQ(tunnelError(tunnel), c.error) << c.name;
        if (tunnel) {
            EXPECT_EQ((*tunnel)->state(), State::awaitingInit) << c.name;
        }
    }
}

TEST(RelayPadTunnel, InitFaultsLeaveTunnelWaiting) {
    auto signing = *Ed25519Key::generate();
    auto ephemeral = *X25519Key::generate();
    const std::string nonce = bytes('n');
    auto signedInit = [&](std::string_view ep, std::string_view phoneNonce, std::string_view fp = fingerprint) {
        auto transcript = RelayPadTunnel::initTranscript("tunnel-1", "mac-1", fp, "phone-1", ep, phoneNonce);
        return RelayPadTunnel::Init{base64Encode(ep), base64Encode(phoneNonce), base64Encode(*signing.sign(transcript))};
    };
    const auto good = signedInit(ephemeral.publicKey(), nonce);
    struct Case {
        const char* name;
        RelayPadTunnel::Init init;
        RelayPadTunnel::Signer signer;
        E error;
    };
    auto with = [&](auto change) {
        auto init = good;
        change(init);
        return init;
    };
    const std::vector<Case> cases{
        {"ep of 31 bytes", with([&](auto& i) { i.ep = base64Encode(bytes('e', 31)); }), digestSigner, E::invalidKey()},
        {"ep without padding", with([&](auto& i) { i.ep.pop_back(); }), digestSigner, E::invalidKey()},
        {"nonce of 33 bytes", with([&](auto& i) { i.nonce = base64Encode(bytes('n', 33)); }), digestSigner, E::invalidField("nonce")},
        {"sig of 63 bytes", with([&](auto& i) { i.sig = base64Encode(bytes('s', 63)); }), digestSigner, E::invalidSignature()},
        {"sig not base64", with([&](auto& i) { i.sig = "!!"; }), digestSigner, E::invalidSignature()},
        {"sig over another nonce", with([&](auto& i) { i.nonce = base64Encode(bytes('m')); }), digestSigner, E::invalidSignature()},
        {"sig naming another fingerprint", signedInit(ephemeral.publicKey(), nonce, std::string(64, 'b')), digestSigner,
         E::invalidSignature()},
        {"low-order ephemeral", signedInit(bytes('\0'), nonce), digestSigner, E::lowOrderPoint()},
        {"signer fails", good, [](std::string_view) { return std::optional<std::string>(); }, E::identitySigningFailed()},
    };
    for (const auto& c : cases) {
        auto p = parameters(signing.publicKey());
        p.signer = c.signer;
        auto tunnel = *RelayPadTunnel::make(std::move(p));
        EXPECT_EQ(tunnelError(tunnel->deriveKeys(c.init)), c.error) << c.name;
        EXPECT_EQ(tunnel->state(), State::awaitingInit) << c.name;
        // The same tunnel still takes a good init.
        if (c.error != E::identitySigningFailed()) {
            EXPECT_TRUE(tunnel->deriveKeys(good).has_value()) << c.name;
        }
    }
    // Another phone's signature over the right transcript.
    auto stranger = *RelayPadTunnel::make(parameters((*Ed25519Key::generate()).publicKey()));
    EXPECT_EQ(tunnelError(stranger->deriveKeys(good)), E::invalidSignature());
}

TEST(RelayPadTunnel, RecordsKeepStrictSequenceAndRefuseTampering) {
    testing::TempFolder folder;
    auto identity = *PadIdentity::loadOrCreate(folder.path());
    RelayTunnelPhone phone;
    auto tunnel = *RelayPadTunnel::make("t", "m", "p", phone.edPub(), *identity);
    auto accept = *tunnel->deriveKeys(initOf(phone.init("t", "m", identity->fingerprint(), "p")));
    ASSERT_TRUE(phone.accept(accept.ep, accept.nonce, accept.cert, accept.sig).has_value());

    // Seq 2 before 1 is refused and 1 is still expected.
    auto early = phone.seal("two", 2);
    EXPECT_EQ(tunnelError(tunnel->open(early.seq, early.ct)), E::sequenceMismatch(1, 2));
    auto one = phone.seal("one");
    EXPECT_EQ(tunnel->open(one.seq, one.ct), "one");
    EXPECT_EQ(tunnelError(tunnel->open(one.seq, one.ct)), E::sequenceMismatch(2, 1));

    struct Case {
        const char* name;
        std::string ct;
    };
    auto sealedTwo = phone.seal("two", 2);
    auto raw = *base64Decode(sealedTwo.ct);
    std::string flipped = raw;
    flipped[0] ^= 1;
    const auto fromComputer = *tunnel->seal("two");  // m2p record with the same seq
    const std::vector<Case> cases{
        {"flipped byte", base64Encode(flipped)},
        {"15 bytes", base64Encode(raw.substr(raw.size() - 15))},
        {"not base64", "****"},
        {"other direction", fromComputer.ct},
    };
    for (const auto& c : cases) EXPECT_EQ(tunnelError(tunnel->open(2, c.ct)), E::decryptFailed()) << c.name;
    EXPECT_EQ(tunnel->open(2, sealedTwo.ct), "two");
    // Exactly a tag: an empty record.
    auto empty = phone.seal("", 3);
    EXPECT_EQ((*base64Decode(empty.ct)).size(), 16u);
    EXPECT_EQ(tunnel->open(empty.seq, empty.ct), "");

    // The same plaintext twice: consecutive numbers, different bytes.
    auto a = *tunnel->seal("same");
    auto b = *tunnel->seal("same");
    EXPECT_EQ(b.seq, a.seq + 1);
    EXPECT_NE(a.ct, b.ct);

    // A decoder fault passes through after the record was counted.
    auto bad = phone.seal(std::string("\xff\xff\xff\xff", 4), 4);
    auto refused = tunnel->receive(bad.seq, bad.ct);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), RelayPadTunnel::ReceiveError(PadFailure::protocolViolation));
    EXPECT_EQ(tunnelError(tunnel->open(bad.seq, bad.ct)), E::sequenceMismatch(5, 4));
}

TEST(RelayPadTunnel, StatesRefuseWhatDoesNotFit) {
    RelayTunnelPhone phone;
    auto tunnel = *RelayPadTunnel::make(parameters(phone.edPub()));
    EXPECT_EQ(tunnelError(tunnel->seal("x")), E::invalidState());
    EXPECT_EQ(tunnelError(tunnel->open(1, base64Encode(bytes('c', 16)))), E::invalidState());

    const auto init = initOf(phone.init("tunnel-1", "mac-1", fingerprint, "phone-1"));
    ASSERT_TRUE(tunnel->deriveKeys(init).has_value());
    const auto keysBefore = *tunnel->seal("a");
    // A second hand-shake is checked in full, then refused; the first keys stay.
    EXPECT_EQ(tunnelError(tunnel->deriveKeys(init)), E::invalidState());
    EXPECT_EQ(tunnelError(tunnel->deriveKeys({init.ep, init.nonce, base64Encode(bytes('s', 64))})), E::invalidSignature());
    EXPECT_EQ(tunnel->state(), State::established);
    EXPECT_EQ(tunnel->seal("b")->seq, keysBefore.seq + 1);

    tunnel->close();
    tunnel->close();
    EXPECT_EQ(tunnel->state(), State::closed);
    EXPECT_EQ(tunnelError(tunnel->seal("x")), E::closed());
    EXPECT_EQ(tunnelError(tunnel->open(1, base64Encode(bytes('c', 16)))), E::closed());
    EXPECT_EQ(tunnelError(tunnel->receive(1, base64Encode(bytes('c', 16)))), E::closed());
    EXPECT_EQ(tunnelError(tunnel->feed("x")), E::closed());
    EXPECT_EQ(tunnelError(tunnel->deriveKeys(init)), E::closed());

    // Closed while still waiting.
    auto waiting = *RelayPadTunnel::make(parameters(phone.edPub()));
    waiting->close();
    EXPECT_EQ(tunnelError(waiting->deriveKeys(init)), E::closed());
}

TEST(RelayPadTunnel, ByteBuilders) {
    EXPECT_EQ(RelayPadTunnel::lengthPrefixed("ab"), std::string("\0\0\0\x02" "ab", 6));
    EXPECT_EQ(RelayPadTunnel::nonce(0x0102), std::string("\0\0\0\0\0\0\0\0\0\0\x01\x02", 12));
    EXPECT_EQ(RelayPadTunnel::associatedData(RelayPadTunnel::Direction::phoneToMac, "t", 1),
              std::string("vazadar-tunnel/1\0p2m\0\0\0\0\x01t\0\0\0\0\0\0\0\x01", 34));
    EXPECT_EQ(RelayPadTunnel::initTranscript("t", "m", "AB", "p", "e", "n").substr(0, 22), std::string("vazadar-tunnel/1\0init\0", 22));
    EXPECT_NE(RelayPadTunnel::initTranscript("t", "m", "AB", "p", "e", "n").find("ab"), std::string::npos);
    EXPECT_EQ(tunnelError(RelayPadTunnel::deriveDirectionKeys({}, SecretBytes(32))), E::lowOrderPoint());
    EXPECT_EQ(tunnelError(RelayPadTunnel::deriveDirectionKeys({}, SecretBytes(bytes('z', 31)))), E::lowOrderPoint());
}

}  // namespace
}  // namespace vazadar
