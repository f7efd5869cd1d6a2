#include <gtest/gtest.h>

#include "VazadarPlatform/Crypto/ChaCha20Poly1305.hpp"
#include "tests/VazadarPlatform/CryptoVectorFile.hpp"

using namespace vazadar;
using vazadar::testing::hexOf;
using vazadar::testing::loadCryptoVectors;

TEST(ChaCha20Poly1305Test, KnownAnswersOfRFC8439) {
    auto vectors = loadCryptoVectors("chacha20poly1305-rfc8439.txt");
    ASSERT_EQ(vectors.size(), 2u);
    for (const auto& v : vectors) {
        auto sealed = ChaCha20Poly1305::seal(v.bytes("key"), v.bytes("nonce"), v.bytes("plaintext"), v.bytes("aad"));
        ASSERT_TRUE(sealed) << v.name();
        EXPECT_EQ(hexOf(sealed->ciphertext), v.text("ciphertext")) << v.name();
        EXPECT_EQ(hexOf(sealed->tag), v.text("tag")) << v.name();
        auto opened = ChaCha20Poly1305::open(v.bytes("key"), v.bytes("nonce"), v.bytes("ciphertext"), v.bytes("tag"), v.bytes("aad"));
        ASSERT_TRUE(opened) << v.name();
        EXPECT_EQ(hexOf(*opened), v.text("plaintext")) << v.name();
    }
}

TEST(ChaCha20Poly1305Test, AnyChangeFailsToOpen) {
    auto v = loadCryptoVectors("chacha20poly1305-rfc8439.txt").at(1);
    const std::string key = v.bytes("key"), nonce = v.bytes("nonce"), ciphertext = v.bytes("ciphertext"), tag = v.bytes("tag"),
                      aad = v.bytes("aad");
    const CryptoError failed{CryptoError::Kind::authenticationFailed};
    auto flip = [](std::string bytes, size_t bit) {
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        return bytes;
    };
    for (size_t bit : {0u, 64u, 127u}) EXPECT_EQ(ChaCha20Poly1305::open(key, nonce, ciphertext, flip(tag, bit), aad).error(), failed) << bit;
    EXPECT_EQ(ChaCha20Poly1305::open(key, nonce, flip(ciphertext, 1000), tag, aad).error(), failed);
    EXPECT_EQ(ChaCha20Poly1305::open(key, nonce, ciphertext, tag, flip(aad, 3)).error(), failed);
    EXPECT_EQ(ChaCha20Poly1305::open(key, flip(nonce, 0), ciphertext, tag, aad).error(), failed);
    EXPECT_EQ(ChaCha20Poly1305::open(flip(key, 255), nonce, ciphertext, tag, aad).error(), failed);
    EXPECT_EQ(ChaCha20Poly1305::open(key, nonce, ciphertext.substr(1), tag, aad).error(), failed);

    const CryptoError invalidLength{CryptoError::Kind::invalidLength};
    EXPECT_EQ(ChaCha20Poly1305::open(key, nonce, ciphertext, tag.substr(0, 15), aad).error(), invalidLength);
    EXPECT_EQ(ChaCha20Poly1305::open(key, nonce.substr(0, 11), ciphertext, tag, aad).error(), invalidLength);
    EXPECT_EQ(ChaCha20Poly1305::seal(key.substr(0, 31), nonce, "x", "").error(), invalidLength);
    EXPECT_EQ(ChaCha20Poly1305::seal(key, nonce + "x", "x", "").error(), invalidLength);
}

TEST(ChaCha20Poly1305Test, EmptyPlaintextAndDataRoundTrip) {
    const std::string key(32, '\x42'), nonce(12, '\x01');
    auto sealed = ChaCha20Poly1305::seal(key, nonce, "", "");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->ciphertext.empty());
    EXPECT_EQ(sealed->tag.size(), 16u);
    EXPECT_EQ(ChaCha20Poly1305::open(key, nonce, "", sealed->tag, "").value(), "");
    EXPECT_FALSE(ChaCha20Poly1305::open(key, nonce, "", sealed->tag, "a"));
}
