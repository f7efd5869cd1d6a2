#include <gtest/gtest.h>

#include "VazadarPlatform/Base/Base64.hpp"

using namespace vazadar;

TEST(Base64Test, KnownVectorsRoundTrip) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
    }
}

TEST(Base64Test, RejectsAnythingOutsideTheStrictForm) {
    const char* bad[] = {"Zg", "Zg=", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Zg==Zg==", "=Zg=", "Zm=v"};
    for (const char* text : bad) EXPECT_EQ(base64Decode(text), std::nullopt) << text;
}

TEST(Base64Test, URLFormIsUnpaddedWithTheURLAlphabet) {
    EXPECT_EQ(base64URLEncode(std::string("\xfb\xff\xfe", 3)), "-__-");
    EXPECT_EQ(base64URLEncode("f"), "Zg");
    EXPECT_EQ(base64URLEncode(std::string(16, '\0')), std::string(22, 'A'));
}
