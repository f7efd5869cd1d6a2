#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecretBytes.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "tests/support/FailingSecureRandom.hpp"

using namespace vazadar;

TEST(CryptoTest, SHA256KnownVectors) {
    // FIPS 180-2 examples and the empty message.
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // Bytes, not C strings: a zero byte is part of the message.
    EXPECT_EQ(sha256Hex(std::string("a\0b", 3)), lowercaseHex(*sha256(std::string("a\0b", 3))));
    EXPECT_NE(sha256Hex(std::string("a\0b", 3)), sha256Hex("a"));
}

TEST(CryptoTest, HexIsLowercaseTwoCharactersAByte) {
    const std::array<unsigned char, 4> bytes{0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(lowercaseHex(bytes), "000fa5ff");
    EXPECT_EQ(lowercaseHex({}), "");
}

TEST(CryptoTest, RandomTokenShape) {
    auto isLowerHex = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    };
    std::string token = randomHexToken();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_TRUE(isLowerHex(token));
    EXPECT_NE(token, randomHexToken());
    std::string shorter = randomHexToken(16);
    EXPECT_EQ(shorter.size(), 32u);
    EXPECT_TRUE(isLowerHex(shorter));

    std::array<unsigned char, 32> a{}, b{};
    ASSERT_TRUE(secureRandomBytes(a));
    ASSERT_TRUE(secureRandomBytes(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(secureRandomBytes({}));
}

TEST(CryptoTest, ConstantTimeEqual) {
    EXPECT_TRUE(constantTimeEqual("token", "token"));
    EXPECT_TRUE(constantTimeEqual("", ""));
    EXPECT_FALSE(constantTimeEqual("token", "tokeN"));
    EXPECT_FALSE(constantTimeEqual("Token", "token"));
    EXPECT_FALSE(constantTimeEqual("token", "token!"));
    EXPECT_FALSE(constantTimeEqual("", "x"));
    EXPECT_TRUE(constantTimeEqual(std::string("a\0b", 3), std::string("a\0b", 3)));
    EXPECT_FALSE(constantTimeEqual(std::string("a\0b", 3), std::string("a\0c", 3)));
}

TEST(CryptoTest, ConstantTimeEqualOfAnyLength) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"secret", "secret", true},
        {"", "", true},
        {"secret", "secreT", false},
        {"secret", "secret!", false},
        {"secret!", "secret", false},
        // Zero padding must not make a shorter text equal to one ending in zero bytes.
        {"ab", std::string("ab\0", 3), false},
        {"", std::string("\0", 1), false},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) EXPECT_EQ(constantTimeEqualAnyLength(c.a, c.b), c.equal) << c.a.size() << " " << c.b.size();
}

TEST(CryptoTest, FailingGeneratorIsAnErrorWithItsStatus) {
    {
        vazadar::testing::FailingSecureRandom failing(-1);
        auto bytes = secureRandomData(8);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), (CryptoError{CryptoError::Kind::randomGenerationFailed, -1}));
        std::array<unsigned char, 4> out{};
        EXPECT_FALSE(secureRandomBytes(out));
        EXPECT_EQ(failing.calls(), 2);
    }
    auto bytes = secureRandomData(8);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 8u);
}

TEST(CryptoTest, SecretBytesMoveAndEraseLeaveNothingAndNeverPrint) {
    SecretBytes secret(std::string_view("key material"));
    EXPECT_EQ(secret.view(), "key material");
    SecretBytes moved(std::move(secret));
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.data(), nullptr);
    EXPECT_EQ(moved, SecretBytes(std::string_view("key material")));
    EXPECT_FALSE(moved == SecretBytes(std::string_view("key materiaL")));

    std::ostringstream printed;
    printed << moved;
    EXPECT_EQ(printed.str(), "(<redacted>)");

    moved.erase();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.data(), nullptr);
    EXPECT_EQ(SecretBytes(3).view(), std::string_view("\0\0\0", 3));
}
