#include "VazadarUpdates/Status/BetaStatusDocument.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

DecodeResult<BetaStatusDocument> decode(const std::string& members) {
    return decodeJSON<BetaStatusDocument>(R"({"v":1,"channel":"beta","state":"active","issuedAt":100)" + members + "}");
}

TEST(BetaStatusDocumentTest, DecodesTypedMembersStrictly) {
    auto minimal = decode("");
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->issuedAt, 100);
    EXPECT_FALSE(minimal->releaseSize.has_value());
    EXPECT_FALSE(minimal->enterprise.has_value());

    struct Case {
        const char* members;
        bool decodes;
    };
    const Case cases[] = {
        {R"(,"releaseSize":1.0)", true},
        {R"(,"releaseSize":null)", true},
        {R"(,"unknown":[1,{"x":2}])", true},
        {R"(,"releaseSize":1.5)", false},
        {R"(,"releaseSize":"5")", false},
        {R"(,"releaseSize":9223372036854775808)", false},
        {R"(,"notAfter":1e300)", false},
        {R"(,"withdrawnVersions":"1.2")", false},
        {R"(,"withdrawnVersions":["1.2",3])", false},
        {R"(,"message":5)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.members).has_value(), c.decodes) << c.members;

    EXPECT_FALSE(decodeJSON<BetaStatusDocument>(R"({"v":1,"channel":"beta","state":"active","issuedAt":"100"})").has_value());
    EXPECT_FALSE(decodeJSON<BetaStatusDocument>(R"({"v":1,"channel":"beta","issuedAt":100})").has_value());
    EXPECT_FALSE(decodeJSON<BetaStatusDocument>(R"({"v":1,"channel":"beta","state":"paused","issuedAt":100})").has_value());
    EXPECT_FALSE(decodeJSON<BetaStatusDocument>(R"([1])").has_value());
    auto required = decodeJSON<BetaStatusDocument>(R"({"v":2,"channel":"x","state":"update_required","issuedAt":100})");
    ASSERT_TRUE(required.has_value());
    EXPECT_EQ(required->state, BetaServerState::updateRequired);
    EXPECT_EQ(required->version, 2);
}

TEST(BetaStatusDocumentTest, EnterpriseSectionIsLenient) {
    const std::string mac = R"({"latest-version":"2.0.0","file":"a.pkg","sha256":"ab","size":5})";
    auto text = decode(R"(,"enterprise":"x")");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->enterprise, EnterpriseSection{});
    auto partial = decode(R"(,"enterprise":{"mac":{"latest-version":"2.0.0","file":"a","sha256":"ab"}})");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->enterprise, EnterpriseSection{});
    auto mixed = decode(R"(,"enterprise":{"mac":)" + mac + R"(,"windows":5})");
    ASSERT_TRUE(mixed.has_value());
    ASSERT_TRUE(mixed->enterprise && mixed->enterprise->mac);
    EXPECT_EQ(mixed->enterprise->mac->size, 5);
    EXPECT_FALSE(mixed->enterprise->windows.has_value());
    EXPECT_FALSE(decode(R"(,"enterprise":null)")->enterprise.has_value());
}

TEST(BetaStatusDocumentTest, EncodesPresentMembersAndComparesAll) {
    BetaStatusDocument d;
    d.channel = "beta";
    d.issuedAt = 7;
    d.enterprise = EnterpriseSection{EnterpriseRelease{"2.0.0", "a.pkg", "ab", 5, std::nullopt}, std::nullopt};
    EXPECT_EQ(*encodeJSON(toJSON(d)),
              R"({"channel":"beta","enterprise":{"mac":{"file":"a.pkg","latest-version":"2.0.0","sha256":"ab","size":5}},"issuedAt":7,"state":"active","v":1})");
    auto back = decodeJSON<BetaStatusDocument>(*encodeJSON(toJSON(d)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
    auto other = d;
    other.enterprise->windows = EnterpriseRelease{"2.0.0", "a.msi", "ab", 5, std::nullopt};
    EXPECT_NE(other, d);
}

}  // namespace
}  // namespace vazadar
