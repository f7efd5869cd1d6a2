#include "VazadarServiceHost/Crypto/CryptoHost.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {
namespace {

constexpr const char* emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(CryptoHostTest, SHA256OfTextAndOfBase64) {
    const CryptoHost crypto;
    EXPECT_EQ(crypto.sha256Hex(""), emptyDigest);
    EXPECT_EQ(crypto.sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // UTF-8 bytes: é is C3 A9.
    EXPECT_EQ(crypto.sha256Hex("\xC3\xA9"), crypto.sha256HexB64("w6k="));
    EXPECT_EQ(crypto.sha256HexB64(base64Encode("abc")), crypto.sha256Hex("abc"));
    // Undecodable base64 hashes as no bytes.
    for (const char* invalid : {"YWJj YQ==", "YWJ", "YW=j", "YWJj\n", "-_==", "YQ==YQ=="})
        EXPECT_EQ(crypto.sha256HexB64(invalid), emptyDigest) << invalid;
}

// RFC 8032, section 7.1, tests 1 to 3: public key, message and signature in base64.
struct Ed25519Vector {
    const char* key;
    const char* message;
    const char* signature;
};
constexpr Ed25519Vector rfc8032[] = {
    {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", "",
     "5VZDAMNgrHKQhuLMgG6CioSHfx645dl02HPgZSJJAVVfuIIVkKM7rMYeOXAc+bRr0lv18FlbviRlUUFDjnoQCw=="},
    {"PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=", "cg==",
     "kqAJqfDUyrhyDoILX2QlQKKye1QWUD+Ps3YiI+vbadoIWsHkPhWZbkWPNhPQ8R2MOHsurrQwKu6wDSkWErsMAA=="},
    {"/FHNjmIYoaONpH7QAjDwWAgW7RO6MwOsXeuRFUiQgCU=", "r4I=",
     "YpHWV97sJAJIJ+acOr4BowzlSKKEdDpEXjaA19taw6wY/5tTjRbykK5n92CYTcZZSnwV6XFu0o3AJ77O6h7ECg=="},
};

std::string flipBit(const std::string& base64, size_t byte) {
    std::string bytes = *base64Decode(base64);
    bytes[byte] = static_cast<char>(bytes[byte] ^ 0x01);
    return base64Encode(bytes);
}

TEST(CryptoHostTest, Ed25519KnownAnswersAndEveryKindOfBadInput) {
    const CryptoHost crypto;
    for (const auto& v : rfc8032) {
        EXPECT_TRUE(crypto.verifyEd25519(v.key, v.message, v.signature)) << v.key;
        EXPECT_FALSE(crypto.verifyEd25519(v.key, v.message, flipBit(v.signature, 10))) << v.key;
        EXPECT_FALSE(crypto.verifyEd25519(v.key, v.message, flipBit(v.signature, 63))) << v.key;
        EXPECT_FALSE(crypto.verifyEd25519(flipBit(v.key, 0), v.message, v.signature)) << v.key;
    }
    const auto& v = rfc8032[2];
    EXPECT_FALSE(crypto.verifyEd25519(v.key, flipBit(v.message, 1), v.signature));
    const std::string key = *base64Decode(v.key);
    const std::string signature = *base64Decode(v.signature);
    EXPECT_FALSE(crypto.verifyEd25519(base64Encode(key.substr(0, 31)), v.message, v.signature));
    EXPECT_FALSE(crypto.verifyEd25519(v.key, v.message, base64Encode(signature.substr(0, 63))));
    EXPECT_FALSE(crypto.verifyEd25519(v.key, v.message, base64Encode(signature + "x")));
    EXPECT_FALSE(crypto.verifyEd25519("not base64", v.message, v.signature));
    EXPECT_FALSE(crypto.verifyEd25519(v.key, "r4I", v.signature));
    EXPECT_FALSE(crypto.verifyEd25519(v.key, v.message, std::string(v.signature) + " "));
}

TEST(CryptoHostTest, RandomIdentifiersAreURLSafeSizedAndCapped) {
    const CryptoHost crypto;
    auto urlSafe = [](const std::string& id) {
        return std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
    };
    for (auto [bytes, length] : {std::pair{12, 16}, {16, 22}, {32, 43}, {1, 2}, {0, 0}, {-5, 0}}) {
        const std::string id = crypto.randomIdB64url(bytes);
        EXPECT_EQ(id.size(), static_cast<size_t>(length)) << bytes;
        EXPECT_TRUE(urlSafe(id)) << id;
    }
    EXPECT_NE(crypto.randomIdB64url(32), crypto.randomIdB64url(32));
    // Larger requests are drawn at the cap: 1024 bytes give 1366 characters.
    EXPECT_EQ(crypto.randomIdB64url(CryptoHost::randomIdMaxBytes).size(), 1366u);
    EXPECT_EQ(crypto.randomIdB64url(int64_t{1} << 40).size(), 1366u);
    // Every character of the alphabet can appear (both replaced ones included).
    std::string many;
    for (int i = 0; i < 8; ++i) many += crypto.randomIdB64url(1024);
    EXPECT_NE(many.find('-'), std::string::npos);
    EXPECT_NE(many.find('_'), std::string::npos);
}

}  // namespace
}  // namespace vazadar
