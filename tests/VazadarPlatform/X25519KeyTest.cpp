#include <gtest/gtest.h>

#include <sstream>

#include "VazadarPlatform/Crypto/X25519Key.hpp"
#include "tests/VazadarPlatform/CryptoVectorFile.hpp"
#include "tests/support/FailingSecureRandom.hpp"

using namespace vazadar;
using vazadar::testing::hexOf;
using vazadar::testing::loadCryptoVectors;

namespace {

// X25519(scalar, u) through a key made from the raw scalar.
std::string scalarMult(const std::string& scalar, const std::string& u) {
    auto key = X25519Key::fromRawPrivate(scalar);
    if (!key) return "no key";
    auto shared = key->agree(u);
    return shared ? std::string(shared->view()) : "no agreement";
}

}  // namespace

TEST(X25519KeyTest, KnownAnswersOfRFC7748) {
    auto vectors = loadCryptoVectors("x25519-rfc7748.txt");
    ASSERT_EQ(vectors.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& v = vectors[i];
        EXPECT_EQ(hexOf(scalarMult(v.bytes("scalar"), v.bytes("u"))), v.text("output")) << v.name();
    }

    const auto& iterated = vectors[2];
    std::string k = iterated.bytes("start");
    std::string u = k;
    for (int round = 1; round <= 1000; ++round) {
        std::string next = scalarMult(k, u);
        u = std::exchange(k, std::move(next));
        if (round == 1) {
            EXPECT_EQ(hexOf(k), iterated.text("after1"));
        }
    }
    EXPECT_EQ(hexOf(k), iterated.text("after1000"));

    const auto& dh = vectors[3];
    auto alice = X25519Key::fromRawPrivate(dh.bytes("alicePrivate"));
    auto bob = X25519Key::fromRawPrivate(dh.bytes("bobPrivate"));
    ASSERT_TRUE(alice && bob);
    EXPECT_EQ(hexOf(alice->publicKey()), dh.text("alicePublic"));
    EXPECT_EQ(hexOf(bob->publicKey()), dh.text("bobPublic"));
    EXPECT_EQ(hexOf(alice->agree(bob->publicKey())->view()), dh.text("shared"));
    EXPECT_EQ(hexOf(bob->agree(alice->publicKey())->view()), dh.text("shared"));
    EXPECT_EQ(hexOf(alice->rawPrivate()->view()), dh.text("alicePrivate"));
}

TEST(X25519KeyTest, RefusesLowOrderPeersAndWrongLengths) {
    auto key = X25519Key::generate();
    ASSERT_TRUE(key);
    const CryptoError lowOrder{CryptoError::Kind::lowOrderPoint};
    // Points of small order give an all-zero secret: zero, one, and a point of order 8.
    const char* lowOrderPoints[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
    };
    for (const char* hex : lowOrderPoints) {
        std::string point;
        for (size_t i = 0; i < 64; i += 2) point += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
        EXPECT_EQ(key->agree(point).error(), lowOrder) << hex;
    }
    const CryptoError invalidLength{CryptoError::Kind::invalidLength};
    EXPECT_EQ(key->agree(std::string(31, '\x09')).error(), invalidLength);
    EXPECT_EQ(key->agree(std::string(33, '\x09')).error(), invalidLength);
    EXPECT_EQ(X25519Key::fromRawPrivate(std::string(31, '\x01')).error(), invalidLength);
    EXPECT_EQ(X25519Key::fromRawPrivate("").error(), invalidLength);
}

TEST(X25519KeyTest, GeneratedKeysAgreeAndRoundTripTheirRawForm) {
    auto a = X25519Key::generate();
    auto b = X25519Key::generate();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->publicKey(), b->publicKey());
    EXPECT_EQ(a->publicKey().size(), 32u);
    EXPECT_EQ(*a->agree(b->publicKey()), *b->agree(a->publicKey()));
    auto again = X25519Key::fromRawPrivate(a->rawPrivate()->view());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), a->publicKey());

    std::ostringstream printed;
    printed << *a << ' ' << *a->rawPrivate();
    EXPECT_EQ(printed.str(), "X25519Key(<redacted>) (<redacted>)");
}

TEST(X25519KeyTest, GenerationFailsWhenTheRandomGeneratorDoes) {
    vazadar::testing::FailingSecureRandom failing(-1);
    auto key = X25519Key::generate();
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), (CryptoError{CryptoError::Kind::randomGenerationFailed, -1}));
    EXPECT_GE(failing.calls(), 1);
}
