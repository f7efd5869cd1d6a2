#include <gtest/gtest.h>

#include "VazadarPlatform/Crypto/HKDFSHA256.hpp"
#include "tests/VazadarPlatform/CryptoVectorFile.hpp"

using namespace vazadar;
using vazadar::testing::hexOf;
using vazadar::testing::loadCryptoVectors;

TEST(HKDFSHA256Test, KnownAnswersOfRFC5869) {
    auto vectors = loadCryptoVectors("hkdf-sha256-rfc5869.txt");
    ASSERT_EQ(vectors.size(), 3u);
    for (const auto& v : vectors) {
        const size_t length = std::stoul(v.text("L"));
        auto prk = HKDFSHA256::extract(v.bytes("salt"), v.bytes("ikm"));
        ASSERT_TRUE(prk) << v.name();
        EXPECT_EQ(hexOf(prk->view()), v.text("prk")) << v.name();
        auto okm = HKDFSHA256::expand(prk->view(), v.bytes("info"), length);
        ASSERT_TRUE(okm) << v.name();
        EXPECT_EQ(hexOf(okm->view()), v.text("okm")) << v.name();
        auto derived = HKDFSHA256::deriveKey(v.bytes("ikm"), v.bytes("salt"), v.bytes("info"), length);
        ASSERT_TRUE(derived) << v.name();
        EXPECT_EQ(hexOf(derived->view()), v.text("okm")) << v.name();
    }
}

TEST(HKDFSHA256Test, OutputLengthLimits) {
    const std::string prk(32, '\x07');
    const CryptoError invalidLength{CryptoError::Kind::invalidLength};
    EXPECT_EQ(HKDFSHA256::expand(prk, "info", 0).error(), invalidLength);
    EXPECT_EQ(HKDFSHA256::expand(prk, "info", 255 * 32 + 1).error(), invalidLength);
    auto longest = HKDFSHA256::expand(prk, "info", 255 * 32);
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 255u * 32);
    // A longer output begins with the shorter one.
    EXPECT_EQ(longest->view().substr(0, 42), HKDFSHA256::expand(prk, "info", 42)->view());
}
