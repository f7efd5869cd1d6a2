// The adapter API end to end over the real hook server on a temporary Unix socket: the head
// guards in their order, the route table, the info document and its proof, registration,
// access, rate limits and the token's life.
#include <gtest/gtest.h>

#include <string>

#include "VazadarPlatform/Crypto/HMACSHA256.hpp"
#include "tests/VazadarSessions/Sources/Adapter/AdapterAPITestSupport.hpp"

namespace vazadar {
namespace {

using namespace vazadar::testing;

TEST_F(AdapterAPI, HeadGuardsInTheirOrder) {
    const std::string host = "Host: localhost\r\n", json = "Content-Type: application/json\r\n",
                      bearer = "Authorization: Bearer " + apiToken + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::string body;
        std::string retryAfter;
    };
    const Case cases[] = {
        {"origin first", wire("GET", "/a/v1/info", "", "Origin: x\r\nHost: elsewhere\r\n"), 403,
         R"({"error":{"code":"forbidden_origin","message":"requests with an Origin header are refused"}})", ""},
        {"host with port", wire("GET", "/a/v1/info", "", "Host: localhost:80\r\n" + json + bearer), 400,
         R"({"error":{"code":"bad_request","field":"Host","message":"Host must be localhost"}})", ""},
        {"plain text", wire("GET", "/a/v1/info", "", host + "Content-Type: text/plain\r\n" + bearer), 415,
         R"({"error":{"code":"unsupported_media_type","message":"Content-Type must be application/json"}})", ""},
        {"wrong token", wire("GET", "/a/v1/info", "", host + json + "Authorization: Bearer api-token-for-testz\r\n"), 401,
         R"({"error":{"code":"unauthorized","message":"missing or wrong Bearer token"}})", ""},
        {"other scheme", wire("GET", "/a/v1/info", "", host + json + "Authorization: Basic " + apiToken + "\r\n"), 401,
         R"({"error":{"code":"unauthorized","message":"missing or wrong Bearer token"}})", ""},
        {"chunked", "PUT /a/v1/adapters/dev.example.bot HTTP/1.1\r\n" + host + json + bearer +
                        "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
         411, R"({"error":{"code":"length_required","message":"send a Content-Length body; chunked is refused"}})", ""},
        {"too long", "PUT /a/v1/adapters/dev.example.bot HTTP/1.1\r\n" + host + json + bearer +
                         "Content-Length: 65537\r\nConnection: close\r\n\r\n",
         413, R"({"error":{"code":"payload_too_large","message":"body larger than 65536 bytes"}})", ""},
        {"scheme case and charset pass", wire("GET", "/a/v1/info", "", host + "Content-Type: Application/JSON; charset=utf-8\r\n" +
                                                                          "Authorization: bEARER " + apiToken + "\r\n"),
         200, "", ""},
    };
    for (const auto& c : cases) {
        auto reply = send(c.bytes);
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (!c.body.empty()) {
            EXPECT_EQ(reply.body, c.body) << c.name;
        }
        EXPECT_EQ(retryAfterOf(reply.raw), c.retryAfter) << c.name;
    }
    auto overTCP = send(wire("GET", "/a/v1/info", "", standardHeaders()), true);
    EXPECT_EQ(overTCP.status, 404);
    EXPECT_EQ(overTCP.body, R"({"error":"not found"})");

    source->setToken(std::nullopt);
    auto off = call("GET", "/a/v1/info");
    EXPECT_EQ(off.status, 503);
    EXPECT_EQ(off.body, R"({"error":{"code":"api_disabled","message":"the adapter API is turned off in Vazadar"}})");
    EXPECT_EQ(retryAfterOf(off.raw), "30");
}

TEST_F(AdapterAPI, RouteTable) {
    struct Case {
        const char* method;
        std::string path;
        int status;
        std::string code;
    };
    const Case cases[] = {
        {"POST", "/a/v1/info", 405, "bad_request"},
        {"GET", "/a/v1/info/", 404, "not_found"},
        {"GET", "/a/v2/info", 404, "not_found"},
        {"POST", "/a/v1/adapters/dev.example.bot", 405, "bad_request"},
        {"GET", "/a/v1/adapters/dev.example.bot/events", 405, "bad_request"},
        {"PUT", "/a/v1/adapters/dev.example.bot/sessions/s1", 405, "bad_request"},
        {"GET", "/a/v1/adapters/dev.example.bot/", 404, "not_found"},
        {"POST", "/a/v1/adapters/dev.example.bot/sessions/a/b", 404, "not_found"},
        {"PUT", "/a/v1/adapters/foo", 409, "reserved_id"},
        {"PUT", "/a/v1/adapters/com.vazadar.bot", 409, "reserved_id"},
        {"PUT", "/a/v1/adapters/Dev.Example", 422, "invalid_field"},
        {"DELETE", "/a/v1/adapters/dev.example.bot", 404, "adapter_not_registered"},
    };
    for (const auto& c : cases) {
        auto reply = call(c.method, c.path, c.method == std::string("PUT") ? minimalBody : "");
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(reply.json().member("error")->member("code")->stringValue(), c.code) << c.method << " " << c.path;
    }
    auto notObject = registerBot("dev.example.bot", "[1]");
    EXPECT_EQ(notObject.status, 400);
    EXPECT_EQ(notObject.body, R"({"error":{"code":"bad_request","message":"the body must be a JSON object"}})");
    EXPECT_EQ(call("PUT", "/a/v1/adapters/foo").body,
              R"({"error":{"code":"reserved_id","field":"adapterId","message":"'foo' is reserved for Vazadar's own adapters"}})");
}

TEST_F(AdapterAPI, InfoDocumentAndNonceProof) {
    auto info = call("GET", "/a/v1/info").json();
    EXPECT_EQ(info.member("server")->stringValue(), "vazadar");
    EXPECT_EQ(info.member("api")->numberValue(), 1);
    EXPECT_EQ(info.member("apiMinor")->numberValue(), 2);
    EXPECT_EQ(info.member("activities")->arrayValue()->size(), 11u);
    EXPECT_EQ(*info.member("limits")->sortedJSONData(),
              R"({"burst":60,"maxAdapters":8,"maxBodyBytes":65536,"maxEvents":128,"maxLongPolls":4,"maxRequestIDs":4096,"maxSessionsPerAdapter":32,"requestsPerSecond":20})");
    EXPECT_EQ(info.member("proof"), nullptr);

    const std::string nonce = "0123456789abcdef";
    auto proved = call("GET", "/a/v1/info", "", "X-Vazadar-Nonce: " + nonce + "\r\n").json();
    EXPECT_EQ(proved.member("proof")->stringValue(), hmacSHA256Hex(apiToken, nonce));
    for (const std::string& bad : {std::string(15, 'a'), std::string(65, 'a'), std::string("0123456789abcdeg")}) {
        auto refused = call("GET", "/a/v1/info", "", "X-Vazadar-Nonce: " + bad + "\r\n");
        EXPECT_EQ(refused.status, 400) << bad;
        EXPECT_EQ(refused.json().member("error")->member("field")->stringValue(), "X-Vazadar-Nonce");
    }
}

TEST_F(AdapterAPI, RegistrationAccessAndOwningToken) {
    auto first = registerBot("dev.example.bot",
                             R"({"name":"Build Bot","palette":{"baseHue":200},"capabilities":["approvals"]})");
    ASSERT_EQ(first.status, 201) << first.body;
    auto answer = first.json();
    EXPECT_EQ(answer.member("enabled")->boolValue(), false);
    EXPECT_EQ(answer.member("reason")->stringValue(), "awaiting_user");
    EXPECT_EQ(answer.member("keypadDecisions")->boolValue(), true);
    auto adapterToken = std::string(*answer.member("adapterToken")->stringValue());
    EXPECT_EQ(adapterToken.size(), 43u);

    auto output = lastOutput();
    ASSERT_EQ(output.adapters.size(), 1u);
    EXPECT_EQ(output.adapters[0].access, ExternalAdapterAccess::awaitingUser);
    EXPECT_TRUE(output.adapters[0].isRegistered);

    // Without the owning token even a re-registration is refused.
    EXPECT_EQ(registerBot().status, 403);
    const std::string owner = "X-Vazadar-Adapter-Token: " + adapterToken + "\r\n";
    source->setAccess({AgentKind("dev.example.bot")}, {}, {});
    auto again = registerBot("dev.example.bot",
                             R"({"name":"Build Bot","version":"2","palette":{"baseHue":200},"capabilities":["approvals"]})", owner);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json().member("enabled")->boolValue(), true);
    EXPECT_EQ(again.json().member("adapterToken")->stringValue(), adapterToken);
    EXPECT_EQ(lastOutput().adapters[0].access, ExternalAdapterAccess::allowed);

    // A new name is a changed registration: the user is asked again.
    auto renamed = registerBot("dev.example.bot",
                               R"({"name":"Build Robot","palette":{"baseHue":200},"capabilities":["approvals"]})", owner);
    EXPECT_EQ(renamed.json().member("reason")->stringValue(), "awaiting_user");
    EXPECT_EQ(lastOutput().adapters[0].access, ExternalAdapterAccess::awaitingUser);

    source->setAccess({}, {AgentKind("dev.example.bot")}, {});
    EXPECT_EQ(registerBot("dev.example.bot", minimalBody, owner).json().member("reason")->stringValue(), "disabled_by_user");

    EXPECT_EQ(call("DELETE", "/a/v1/adapters/dev.example.bot", "", owner).status, 204);
    output = lastOutput();
    ASSERT_EQ(output.adapters.size(), 1u);
    EXPECT_FALSE(output.adapters[0].isRegistered);
    EXPECT_EQ(output.adapters[0].access, ExternalAdapterAccess::denied);
}

TEST_F(AdapterAPI, AtMostEightRegistered) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(registerBot("dev.example.bot" + std::to_string(i)).status, 201) << i;
    auto ninth = registerBot("dev.example.bot8");
    EXPECT_EQ(ninth.status, 422);
    EXPECT_EQ(ninth.body, R"({"error":{"code":"limit_exceeded","message":"at most 8 adapters can be registered"}})");
    EXPECT_EQ(registerBot("dev.example.bot3").status, 200);
}

TEST_F(AdapterAPI, GlobalAndAdapterRateLimits) {
    // The registration that creates the record leaves its bucket at 59; every request takes
    // one global token, refused or not.
    ASSERT_EQ(registerBot().status, 201);
    for (int i = 0; i < 59; ++i) ASSERT_EQ(registerBot().status, 200) << i;
    auto adapterLimit = registerBot();
    EXPECT_EQ(adapterLimit.status, 429);
    EXPECT_EQ(adapterLimit.body, R"({"error":{"code":"rate_limited","message":"too many requests for dev.example.bot"}})");
    EXPECT_EQ(retryAfterOf(adapterLimit.raw), "1");
    for (int i = 0; i < 39; ++i) ASSERT_EQ(call("GET", "/a/v1/info").status, 200) << i;
    auto globalLimit = call("GET", "/a/v1/info");
    EXPECT_EQ(globalLimit.status, 429);
    EXPECT_EQ(globalLimit.body, R"({"error":{"code":"rate_limited","message":"too many requests"}})");
    EXPECT_EQ(retryAfterOf(globalLimit.raw), "1");
    clock.advance(0.05);
    EXPECT_EQ(call("GET", "/a/v1/info").status, 200);
}

TEST_F(AdapterAPI, TokenChangesAndIdleRegistrations) {
    ASSERT_EQ(registerBot().status, 201);
    source->setToken(apiToken);
    EXPECT_TRUE(lastOutput().adapters[0].isRegistered) << "an unchanged token ends nothing";
    source->setToken("a-new-token");
    auto output = lastOutput();
    ASSERT_EQ(output.adapters.size(), 1u);
    EXPECT_FALSE(output.adapters[0].isRegistered);
    EXPECT_EQ(call("GET", "/a/v1/info").status, 401);
    source->setToken(apiToken);

    ASSERT_EQ(registerBot().status, 201);
    clock.advance(60);
    EXPECT_EQ(call("GET", "/a/v1/info").status, 200);
    EXPECT_FALSE(lastOutput().adapters[0].isRegistered) << "60 s without a request ends the registration";

    source->setToken("");
    EXPECT_TRUE(lastOutput().adapters.empty());
}

}  // namespace
}  // namespace vazadar
