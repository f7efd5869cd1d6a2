#include <gtest/gtest.h>

#include <future>

#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/AntigravitySummaries.hpp"
#include "tests/VazadarSessions/Sources/Antigravity/FakeLanguageServer.hpp"

namespace vazadar {
namespace {

using namespace antigravity_test;
using Endpoint = AntigravityQuestionEndpoint::Endpoint;

const std::string token = "0f0e0d0c-0b0a-4908-8706-050403020100";
const std::string version = "1.2.3";

std::vector<std::string> serverArguments(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"/opt/antigravity/resources/bin/language_server",
                                  "--standalone",
                                  "--override_ide_name",
                                  "antigravity",
                                  "--subclient_type",
                                  "hub",
                                  "--override_ide_version",
                                  version,
                                  "--app_data_dir",
                                  "antigravity"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(AntigravityServerDiscovery, CommandLineRules) {
    using D = AntigravityServerDiscovery;
    EXPECT_TRUE(D::argumentsMatch(serverArguments(), version));
    EXPECT_TRUE(D::argumentsMatch(serverArguments({"--csrf_token", token}), version));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } refused[] = {
        {"headless", serverArguments({"--headless"})},
        {"bad token", serverArguments({"--csrf_token", "nope"})},
        {"token without value", serverArguments({"--csrf_token"})},
        {"flag twice", serverArguments({"--subclient_type", "hub"})},
        {"no standalone", {"x", "--override_ide_name", "antigravity", "--subclient_type", "hub",
                           "--override_ide_version", version, "--app_data_dir", "antigravity"}},
    };
    for (const auto& c : refused) EXPECT_FALSE(D::argumentsMatch(c.arguments, version)) << c.name;
    EXPECT_FALSE(D::argumentsMatch(serverArguments(), "1.2.4"));
    for (const char* bad : {"", "1 2", "1\"2", "1\\2", "1.2.3-\xc3\xa9", "123456789012345678901234567890123"})
        EXPECT_FALSE(D::validBundleVersion(bad)) << bad;
    EXPECT_EQ(D::validBundleVersion("12345678901234567890123456789012"),
              std::optional<std::string>("12345678901234567890123456789012"));
}

TEST(AntigravityServerDiscovery, TokenSources) {
    using D = AntigravityServerDiscovery;
    using Source = AntigravityTokenSource;
    const std::string other = "11111111-2222-4333-8444-555555555555";
    auto withToken = serverArguments({"--csrf_token", token});
    EXPECT_EQ(D::resolveToken(withToken, std::nullopt, version), (std::pair{token, Source::argument}));
    EXPECT_EQ(D::resolveToken(withToken, "", version), (std::pair{token, Source::argument}));
    EXPECT_EQ(D::resolveToken(withToken, token, version), (std::pair{token, Source::argument}));
    EXPECT_FALSE(D::resolveToken(withToken, other, version)) << "the sources disagree";
    EXPECT_FALSE(D::resolveToken(serverArguments({"--csrf_token", "bad"}), token, version));
    EXPECT_EQ(D::resolveToken(serverArguments(), token, version), (std::pair{token, Source::environment}));
    EXPECT_FALSE(D::resolveToken(serverArguments(), "not-a-uuid", version));
    EXPECT_FALSE(D::resolveToken(serverArguments(), std::nullopt, version));
}

TEST(AntigravityQuestionEndpoint, RootPageRules) {
    using Source = AntigravityTokenSource;
    std::string page = FakeLanguageServer::rootPage(version, token);
    std::string empty = FakeLanguageServer::rootPage(version, "");
    EXPECT_TRUE(AntigravityQuestionEndpoint::rootPageMatches(page, token, Source::argument, version));
    EXPECT_FALSE(AntigravityQuestionEndpoint::rootPageMatches(page, token, Source::argument, "1.2.4"));
    EXPECT_FALSE(AntigravityQuestionEndpoint::rootPageMatches(page, token + "0", Source::argument, version));
    EXPECT_FALSE(AntigravityQuestionEndpoint::rootPageMatches(empty, token, Source::argument, version));
    EXPECT_TRUE(AntigravityQuestionEndpoint::rootPageMatches(empty, token, Source::environment, version));
    std::string noScript = page;
    noScript.replace(noScript.find("/main.js"), 8, "/app.js");
    EXPECT_FALSE(AntigravityQuestionEndpoint::rootPageMatches(noScript, token, Source::argument, version));
}

class AntigravityEndpointCalls : public ::testing::Test {
protected:
    void SetUp() override { endpoint = makeEndpoint(server.port(), token); }

    std::shared_ptr<AntigravityQuestionEndpoint> makeEndpoint(uint16_t port, const std::string& key) {
        AntigravityQuestionEndpoint::Probe probe;
        probe.seed = [port, key] {
            return std::optional(AntigravityQuestionEndpoint::Seed{
                4242, 4000, Date::fromUnix(1'700'000'000.25), "/opt/ls", port, key, AntigravityTokenSource::argument,
                version});
        };
        probe.isCurrent = [this](const AntigravityQuestionEndpoint::Identity&) { return current.load(); };
        AntigravityQuestionEndpoint::Timing timing;
        timing.requestTimeout = 0.3;
        return AntigravityQuestionEndpoint::create(app, probe, timing);
    }
    std::optional<std::string> readSteps(const std::string& cascade, int64_t offset) {
        auto found = endpoint->resolve();
        EXPECT_TRUE(found);
        std::promise<std::optional<std::string>> reply;
        endpoint->readSteps(cascade, offset, *found, [&](std::optional<std::string> bytes) { reply.set_value(bytes); });
        return reply.get_future().get();
    }
    bool send(const std::string& body) {
        auto found = endpoint->resolve();
        EXPECT_TRUE(found);
        std::promise<bool> reply;
        endpoint->send(body, *found, [&](bool ok) { reply.set_value(ok); });
        return reply.get_future().get();
    }

    AntigravityApplication app{AntigravityApplication::Settings{}};
    FakeLanguageServer server{token};
    std::atomic<bool> current{true};
    std::shared_ptr<AntigravityQuestionEndpoint> endpoint;
};

TEST_F(AntigravityEndpointCalls, ResolveNamesTheOwner) {
    auto found = endpoint->resolve();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->owner, sha256Hex("4242:1700000000.25:" + std::to_string(server.port()) + ":" + token));
    current = false;
    EXPECT_FALSE(endpoint->resolve());
}

TEST_F(AntigravityEndpointCalls, ReadsStepsWithTheToken) {
    server.setHandler([](const FakeLanguageServer::Request&) { return FakeLanguageServer::Reply{200, R"({"steps":[]})"}; });
    EXPECT_EQ(readSteps(conversationA, 12), std::optional<std::string>(R"({"steps":[]})"));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/exa.language_server_pb.LanguageServerService/GetCascadeTrajectorySteps");
    EXPECT_EQ(requests[0].csrf, token);
    EXPECT_EQ(requests[0].contentType, "application/json");
    EXPECT_EQ(requests[0].connectVersion, "1");
    auto body = JSONValue::decode(requests[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->member("cascadeId")->stringValue(), std::optional<std::string_view>(conversationA));
    EXPECT_EQ(body->member("stepOffset")->intValue(), std::optional<int64_t>(12));
    EXPECT_EQ(body->member("disableRehydration")->boolValue(), std::optional<bool>(true));
    EXPECT_EQ(body->objectValue()->size(), 3u);

    EXPECT_FALSE(readSteps("not-a-uuid", 0));
    EXPECT_FALSE(readSteps(conversationA, 1'000'001));
    EXPECT_EQ(server.requests().size(), 1u) << "refused before any request";
}

TEST_F(AntigravityEndpointCalls, StepsRepliesThatFail) {
    struct Case {
        const char* name;
        FakeLanguageServer::Reply reply;
    } cases[] = {
        {"status 500", {500, "{}"}},
        {"redirect", {302, "", "http://127.0.0.1:1/elsewhere"}},
        {"over 2 MiB", {200, std::string(2 * 1024 * 1024 + 1, ' ')}},
        {"never answers", {200, "", "", true}},
    };
    for (const auto& c : cases) {
        server.setHandler([&](const FakeLanguageServer::Request&) { return c.reply; });
        EXPECT_FALSE(readSteps(conversationA, 0)) << c.name;
    }
    server.setHandler([](const FakeLanguageServer::Request&) { return FakeLanguageServer::Reply{200, "{}"}; });
    EXPECT_TRUE(readSteps(conversationA, 0));
}

TEST_F(AntigravityEndpointCalls, AnswersSucceedOnlyWithAnEmptyObject) {
    struct Case {
        FakeLanguageServer::Reply reply;
        bool ok;
    } cases[] = {
        {{200, "{}"}, true}, {{200, R"({"a":1})"}, false}, {{200, "[]"}, false},
        {{200, ""}, false},  {{204, ""}, false},            {{500, "{}"}, false},
    };
    for (const auto& c : cases) {
        server.setHandler([&](const FakeLanguageServer::Request&) { return c.reply; });
        EXPECT_EQ(send(R"({"cascadeId":"x"})"), c.ok) << c.reply.status << c.reply.body;
    }
    EXPECT_EQ(server.requests().back().target, "/exa.language_server_pb.LanguageServerService/HandleCascadeUserInteraction");
    size_t before = server.requests().size();
    EXPECT_FALSE(send(std::string(65537, 'x')));
    EXPECT_EQ(server.requests().size(), before) << "an oversized body is never sent";
}

TEST_F(AntigravityEndpointCalls, AWrongTokenIsRefused) {
    FakeLanguageServer other{"11111111-2222-4333-8444-555555555555"};
    endpoint = makeEndpoint(other.port(), token);
    EXPECT_FALSE(send("{}"));
    EXPECT_EQ(other.requests().size(), 1u);
}

TEST_F(AntigravityEndpointCalls, OneSessionPerIdentity) {
    EXPECT_TRUE(send("{}"));
    EXPECT_TRUE(send("{}"));
    EXPECT_EQ(endpoint->sessionsCreated(), 1);
    endpoint->forget();
    EXPECT_EQ(endpoint->sessionsInvalidated(), 1);
    server.setHandler([](const FakeLanguageServer::Request&) { return FakeLanguageServer::Reply{200, "", "", true}; });
    auto found = endpoint->resolve();
    ASSERT_TRUE(found);
    std::promise<std::optional<std::string>> reply;
    endpoint->readSteps(conversationA, 0, *found, [&](std::optional<std::string> bytes) { reply.set_value(bytes); });
    endpoint->forget();
    EXPECT_FALSE(reply.get_future().get()) << "a running call ends when the session goes";
}

}  // namespace
}  // namespace vazadar
