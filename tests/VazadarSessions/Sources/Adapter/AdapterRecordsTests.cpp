// The adapter source's value records: the allow fingerprint's exact text and what changes it,
// replies and error bodies, event JSON and a new channel.
#include <gtest/gtest.h>

#include <string>

#include "VazadarSessions/Sources/Adapter/AdapterAllowFingerprint.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterEventChannel.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterInfo.hpp"

namespace vazadar {
namespace {

namespace F = AdapterAllowFingerprint;

AgentDescriptor buildBot() {
    AgentDescriptor d;
    d.id = AgentKind("dev.example.bot");
    d.displayName = "Build Bot";
    d.shortName = "Bot";
    d.palette.baseHue = 200;
    d.palette.chroma = 1;
    d.palette.lightness = 0;
    d.capabilities = AgentCapabilities(0x80 | 0x100);
    return d;
}

TEST(AdapterAllowFingerprintTests, ExampleText) {
    auto d = buildBot();
    EXPECT_EQ(F::text(d, {"zed", "acme"}, std::nullopt),
              "vazadar-allow-v1|9:Build Bot|3:Bot|4069000000000000|3ff0000000000000|0|-|4:acme,3:zed|0:|events:384");
    EXPECT_EQ(F::digest(d, {"zed", "acme"}, std::nullopt).size(), 64u);
    EXPECT_EQ(F::bitPattern(360.0), "4076800000000000");
    EXPECT_EQ(F::bitPattern(-0.0), "0");
}

TEST(AdapterAllowFingerprintTests, IconAndStateLines) {
    auto d = buildBot();
    d.palette.states = std::map<SessionActivity, uint32_t>{{SessionActivity::waitingPermission, 0xff8800},
                                                           {SessionActivity::done, 0x00ff00}};
    auto bundleOnly = F::text(d, {}, AdapterIconSpec{.appBundleID = "com.example.App"});
    EXPECT_TRUE(bundleOnly.ends_with("|0:|events:384\nicon:com.example.App:\nstates:done=#00ff00,waitingPermission=#ff8800"))
        << bundleOnly;
    auto pngOnly = F::text(d, {}, AdapterIconSpec{.pngSHA256 = std::string(64, 'a')});
    EXPECT_NE(pngOnly.find("\nicon::" + std::string(64, 'a')), std::string::npos);
}

TEST(AdapterAllowFingerprintTests, WhatChangesIt) {
    const auto base = buildBot();
    const auto print = F::digest(base, {"zed", "acme"}, std::nullopt);
    EXPECT_EQ(F::digest(base, {"acme", "zed"}, std::nullopt), print) << "scheme order";
    auto same = base;
    same.version = "2";
    same.glyph.monogram = "B";
    same.palette.anchorAttention = true;
    same.palette.lightness = -0.0;
    EXPECT_EQ(F::digest(same, {"zed", "acme"}, std::nullopt), print);

    auto homepage = base;
    homepage.homepage = URL::literal("https://example.com");
    auto questions = base;
    questions.capabilities = AgentCapabilities(0x80 | 0x100 | 0x200);
    for (const auto& changed : {homepage, questions}) EXPECT_NE(F::digest(changed, {"zed", "acme"}, std::nullopt), print);
    EXPECT_NE(F::digest(base, {"zed", "acme"}, AdapterIconSpec{.pngSHA256 = std::string(64, 'b')}), print);

    ExternalAdapterInfo info{.descriptor = base, .urlSchemes = {"zed", "acme"}};
    EXPECT_EQ(info.allowFingerprint(), print);
}

TEST(AdapterReplyTests, BodiesAreCompactSortedWithSlashesUnescaped) {
    auto failure = adapterFailure(429, "rate_limited", "too many requests for a/b", std::nullopt, 1);
    EXPECT_EQ(failure.response.status, 429);
    EXPECT_EQ(failure.response.retryAfter, 1);
    EXPECT_EQ(failure.response.body, R"({"error":{"code":"rate_limited","message":"too many requests for a/b"}})");
    EXPECT_EQ(invalidField("title", ": required").response.body,
              R"({"error":{"code":"invalid_field","field":"title","message":"title: required"}})");
    EXPECT_EQ(adapterNotFoundResponse().body, R"({"error":"not found"})");
}

TEST(AdapterEventTests, JSONHasOnlyTheSetMembers) {
    AdapterEvent tap{.sequence = 3, .type = "tap", .sessionID = "s1", .host = "local"};
    EXPECT_EQ(*tap.jsonObject().sortedJSONData(), R"({"host":"local","sequence":3,"sessionId":"s1","type":"tap"})");
    AdapterEvent answer{.sequence = 4, .type = "question", .sessionID = "s1", .host = "local", .requestID = "q1",
                        .picks = std::vector<std::vector<int>>{{0, 2}}, .expiresAt = Date::fromUnix(1700000000.5)};
    EXPECT_EQ(*answer.jsonObject().sortedJSONData(),
              R"({"expiresAt":1700000000.5,"host":"local","picks":[[0,2]],"requestId":"q1","sequence":4,"sessionId":"s1","type":"question"})");
}

TEST(AdapterEventChannelTests, NewChannel) {
    auto a = AdapterEventChannel::make();
    auto b = AdapterEventChannel::make();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->token.size(), 43u);
    EXPECT_EQ(a->token.find_first_of("+/="), std::string::npos);
    EXPECT_NE(a->token, b->token);
    EXPECT_EQ(a->taps, TokenBucket(10, 20));
    EXPECT_EQ(a->sequence + a->delivered + a->acknowledged, 0);
    EXPECT_EQ(AdapterEventChannel::tokenText(std::string("\xfb\xff", 2)), "-_8");
}

}  // namespace
}  // namespace vazadar
