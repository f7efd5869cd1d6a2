#include <gtest/gtest.h>

#include <functional>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

SessionTrackingConfiguration configuration() {
    return SessionTrackingConfiguration{
        .hookPort = 47800,
        .hookToken = "token",
        .remoteHosts = {"alpha", "beta"},
        .showBackgroundSessions = true,
        .claudeCLI = "/usr/local/bin/claude",
        .enabledAgents = {AgentKind::claudeCode, AgentKind::codex, AgentKind::kimiCode},
        .hookSocketPath = std::nullopt,
        .controlToken = "control",
    };
}

TEST(SessionTrackingConfigurationTest, Equality) {
    EXPECT_EQ(configuration(), configuration());
    auto reordered = configuration();
    reordered.remoteHosts = {"beta", "alpha"};
    EXPECT_NE(reordered, configuration());

    auto otherInsertion = configuration();
    otherInsertion.enabledAgents.clear();
    for (auto kind : {AgentKind::kimiCode, AgentKind::codex, AgentKind::claudeCode}) otherInsertion.enabledAgents.insert(kind);
    otherInsertion.enabledAgents.rehash(64);
    EXPECT_EQ(otherInsertion, configuration());
    EXPECT_EQ(hashValue(otherInsertion), hashValue(configuration()));

    const std::vector<std::function<void(SessionTrackingConfiguration&)>> changes = {
        [](auto& c) { c.hookPort = 1; },
        [](auto& c) { c.hookToken = "t2"; },
        [](auto& c) { c.showBackgroundSessions = false; },
        [](auto& c) { c.claudeCLI.reset(); },
        [](auto& c) { c.enabledAgents.erase(AgentKind::codex); },
        [](auto& c) { c.hookSocketPath = ""; },
        [](auto& c) { c.controlToken.reset(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        auto c = configuration();
        changes[i](c);
        EXPECT_NE(c, configuration()) << i;
        EXPECT_NE(hashValue(c), hashValue(configuration())) << i;
    }
}

TEST(HookEndpointTest, JSONRoundTrips) {
    auto tcp = decodeJSON<HookEndpoint>(R"({"tcp":{"port":47800}})");
    ASSERT_TRUE(tcp);
    EXPECT_EQ(*tcp, HookEndpoint::tcp(47800));
    EXPECT_EQ(*encodeJSON(*tcp), R"({"tcp":{"port":47800}})");

    for (const auto& e : {HookEndpoint::tcp(0), HookEndpoint::unixSocket(""), HookEndpoint::unixSocket("/run/v/hooks.sock")}) {
        auto back = decodeJSON<HookEndpoint>(*encodeJSON(e));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, e);
    }
    EXPECT_EQ(*encodeJSON(HookEndpoint::unixSocket("/a/b")), R"({"unixSocket":{"path":"/a/b"}})");

    auto extra = decodeJSON<HookEndpoint>(R"({"unixSocket":{"path":"/s","mode":1},"other":5})");
    ASSERT_TRUE(extra);
    EXPECT_EQ(*extra, HookEndpoint::unixSocket("/s"));
}

TEST(HookEndpointTest, DecodingFailures) {
    for (const char* doc : {"{}", R"({"tcp":{"port":1},"unixSocket":{"path":"/s"}})", R"({"other":1})"}) {
        auto r = decodeJSON<HookEndpoint>(doc);
        ASSERT_FALSE(r) << doc;
        EXPECT_EQ(r.error().kind, DecodeError::Kind::typeMismatch) << doc;
        EXPECT_EQ(r.error().description, "Invalid number of keys found, expected one.") << doc;
        EXPECT_TRUE(r.error().codingPath.empty());
    }
    struct Case {
        const char* doc;
        DecodeError::Kind kind;
    } cases[] = {
        {R"({"tcp":{"port":70000}})", DecodeError::Kind::dataCorrupted},
        {R"({"tcp":{"port":-1}})", DecodeError::Kind::dataCorrupted},
        {R"({"tcp":{"port":"47800"}})", DecodeError::Kind::typeMismatch},
        {R"({"tcp":{}})", DecodeError::Kind::keyNotFound},
        {R"({"tcp":{"port":null}})", DecodeError::Kind::valueNotFound},
        {R"({"unixSocket":{"path":7}})", DecodeError::Kind::typeMismatch},
        {R"({"unixSocket":[]})", DecodeError::Kind::typeMismatch},
        {R"([1])", DecodeError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        auto r = decodeJSON<HookEndpoint>(c.doc);
        ASSERT_FALSE(r) << c.doc;
        EXPECT_EQ(r.error().kind, c.kind) << c.doc;
    }
}

TEST(HookEndpointTest, EqualityAndHashing) {
    EXPECT_NE(HookEndpoint::tcp(0), HookEndpoint::unixSocket(""));
    EXPECT_NE(hashValue(HookEndpoint::tcp(0)), hashValue(HookEndpoint::unixSocket("")));
    EXPECT_EQ(hashValue(HookEndpoint::tcp(80)), hashValue(HookEndpoint::tcp(80)));
    EXPECT_NE(HookEndpoint::unixSocket("/a"), HookEndpoint::unixSocket("/a/"));
}

}  // namespace
}  // namespace vazadar
