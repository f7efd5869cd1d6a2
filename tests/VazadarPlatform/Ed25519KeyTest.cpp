#include <gtest/gtest.h>

#include <sstream>

#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "tests/VazadarPlatform/CryptoVectorFile.hpp"

using namespace vazadar;
using vazadar::testing::hexOf;
using vazadar::testing::loadCryptoVectors;

TEST(Ed25519KeyTest, KnownAnswersOfRFC8032) {
    auto vectors = loadCryptoVectors("ed25519-rfc8032.txt");
    ASSERT_EQ(vectors.size(), 5u);
    for (const auto& v : vectors) {
        auto key = Ed25519Key::fromRawPrivate(v.bytes("secretKey"));
        ASSERT_TRUE(key) << v.name();
        EXPECT_EQ(hexOf(key->publicKey()), v.text("publicKey")) << v.name();
        EXPECT_EQ(hexOf(key->rawPrivate()->view()), v.text("secretKey")) << v.name();
        const std::string message = v.bytes("message");
        auto signature = key->sign(message);
        ASSERT_TRUE(signature) << v.name();
        EXPECT_EQ(hexOf(*signature), v.text("signature")) << v.name();
        EXPECT_TRUE(Ed25519Key::verify(v.bytes("publicKey"), message, v.bytes("signature"))) << v.name();
    }
}

TEST(Ed25519KeyTest, VerifyRefusesAnyChange) {
    auto key = Ed25519Key::generate();
    ASSERT_TRUE(key);
    const std::string message = "vazadar-relay/1\nPOST\n/v1/env";
    const std::string signature = *key->sign(message);
    ASSERT_TRUE(Ed25519Key::verify(key->publicKey(), message, signature));

    for (size_t bit : {0u, 255u, 511u}) {
        std::string flipped = signature;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_FALSE(Ed25519Key::verify(key->publicKey(), message, flipped)) << bit;
    }
    EXPECT_FALSE(Ed25519Key::verify(key->publicKey(), message + " ", signature));
    EXPECT_FALSE(Ed25519Key::verify(Ed25519Key::generate()->publicKey(), message, signature));
    EXPECT_FALSE(Ed25519Key::verify(key->publicKey(), message, signature.substr(0, 63)));
    EXPECT_FALSE(Ed25519Key::verify(key->publicKey(), message, signature + '\0'));
    EXPECT_FALSE(Ed25519Key::verify(key->publicKey().substr(0, 31), message, signature));
    EXPECT_FALSE(Ed25519Key::verify("", message, signature));

    EXPECT_EQ(Ed25519Key::fromRawPrivate(std::string(33, '\x01')).error(), CryptoError{CryptoError::Kind::invalidLength});
    std::ostringstream printed;
    printed << *key;
    EXPECT_EQ(printed.str(), "Ed25519Key(<redacted>)");
}
