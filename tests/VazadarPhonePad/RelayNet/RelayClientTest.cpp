// The relay client against a stand-in relay over TLS on 127.0.0.1.
#include "VazadarPhonePad/RelayNet/RelayClient.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/RelayNet/EnrolledRelayRouteRules.hpp"
#include "VazadarPhonePad/RelayNet/HTTPSRelayHTTPExecutor.hpp"
#include "VazadarPhonePad/RelayNet/RelayRouteStore.hpp"
#include "VazadarPhonePad/RelayNet/SecureRelayWebSocketFactory.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/FakeRelay.hpp"
#include "tests/support/TestCertificateAuthority.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::FakeRelay;
using testing::TestCertificateAuthority;
using testing::waitFor;
using Status = RelayConnectionStatus;

const std::string routeId(16, 'r');
const std::string routeText = RelayCoding::base64URLEncode(routeId);

RelayWireEnvelope envelope(char eid = 'e') {
    return *RelayWireEnvelope::make(2, routeId, std::string(16, eid), std::string(8, 'c'), std::string(32, 'p'), std::nullopt,
                                    1767225600000, 256, std::string(12, 'n'), std::string(256, 'x'));
}

std::string envFrame(int64_t seq) {
    JSON frame{{"type", "env"},
               {"seq", seq},
               {"route", routeText},
               {"eid", RelayCoding::base64URLEncode(std::string(16, static_cast<char>('a' + seq % 20)))},
               {"envelope", envelope().wireObject()}};
    return frame.dump();
}

FakeRelay::Verifier signatures() {
    return [](const std::string& method, const std::string& path, const std::string& body, const std::string& timestamp,
              const std::string& nonce, const std::string& signature, const std::string& key) {
        return RelaySigningKeyPair::verifyRequest(signature, method, path, body, timestamp, nonce, key);
    };
}

// What the handlers saw, in order.
class Events {
public:
    void add(std::string event) {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> all() {
        std::lock_guard guard(lock_);
        return events_;
    }
    size_t count(const std::string& prefix) {
        size_t n = 0;
        for (const auto& event : all()) n += event.starts_with(prefix) ? 1 : 0;
        return n;
    }

private:
    std::mutex lock_;
    std::vector<std::string> events_;
};

class RelayClientTest : public ::testing::Test {
protected:
    // `connectTo`: reach the base URL's host on 127.0.0.1 at this port.
    std::shared_ptr<RelayClient> client(const std::string& baseURL, const std::string& trusted,
                                        std::optional<uint16_t> connectTo = std::nullopt) {
        RelayClient::Config config;
        config.baseURL = baseURL;
        config.macId = "mac-1";
        config.routeStore = store;
        config.http = std::make_shared<HTTPSRelayHTTPExecutor>(HTTPSClient::Options{trusted, connectTo});
        config.webSockets = std::make_shared<SecureRelayWebSocketFactory>(SecureWebSocket::Options{trusted, connectTo});
        config.now = [this] { return Date::fromUnix(static_cast<double>(clock.load())); };
        config.pauses = [this](double seconds) {
            std::lock_guard guard(lock);
            pauses.push_back(seconds);
            return 0.0;
        };
        RelayClient::Handlers handlers;
        handlers.onStatusChanged = [this](const Status& status) {
            std::lock_guard guard(lock);
            statuses.push_back(status);
        };
        handlers.onInboundFrame = [this](const AwayRelayInboundFrame& frame) { events.add("frame " + std::to_string(frame.seq)); };
        handlers.hostRegistrationInfo = [] {
            return std::optional<std::pair<std::string, std::string>>({std::string(64, 'A'), " Desk "});
        };
        handlers.onTunnelOpen = [this](const std::string& id, const std::string& phone, const std::optional<std::string>&, const std::string&) {
            events.add("open " + id + " " + phone);
        };
        handlers.onTunnelInit = [this](const std::string& id, const std::string& ep, const std::string&, const std::string&) {
            events.add("init " + id + " " + ep);
        };
        handlers.onTunnelData = [this](const std::string& id, uint64_t seq, const std::string& ct) {
            events.add("data " + id + " " + std::to_string(seq) + " " + ct);
        };
        handlers.onTunnelClose = [this](const std::string& id, const std::optional<std::string>& reason) {
            events.add("close " + id + " " + reason.value_or("-"));
        };
        handlers.onWebSocketDisconnected = [this] { events.add("disconnected"); };
        return RelayClient::make(key, std::move(config), std::move(handlers));
    }
    // The relay checks time stamps against the test's clock.
    std::function<int64_t()> relayClock() {
        return [this] { return clock.load(); };
    }
    std::shared_ptr<RelayClient> client(FakeRelay& relay) { return client(relay.baseURL(), authority.certificatePEM()); }

    AwayRelaySendResult post(RelayClient& c, const RelayWireEnvelope& e, double timeout = 10) {
        std::promise<AwayRelaySendResult> result;
        c.send(e, timeout, [&](AwayRelaySendResult r) { result.set_value(std::move(r)); });
        return result.get_future().get();
    }
    std::vector<double> pausesSoFar() {
        std::lock_guard guard(lock);
        return pauses;
    }
    std::vector<Status> statusesSoFar() {
        std::lock_guard guard(lock);
        return statuses;
    }
    std::vector<std::string> messagesOfType(FakeRelay& relay, const std::string& type) {
        std::vector<std::string> out;
        for (const auto& text : relay.socketMessages())
            if (text.find("\"type\":\"" + type + "\"") != std::string::npos) out.push_back(text);
        return out;
    }

    void SetUp() override {
        auto route = EnrolledRelayRouteRules::make(EnrolledRelayRoute{.routeId = routeId,
                                                                     .macId = "mac-1",
                                                                     .phoneId = "00000000-0000-4000-8000-000000000001",
                                                                     .label = "Phone",
                                                                     .platform = "ios",
                                                                     .pxPub = std::string(32, 'x'),
                                                                     .phoneEdPub = std::string(32, 'e'),
                                                                     .accountTag = std::string(16, 't'),
                                                                     .endpoints = {"https://r"},
                                                                     .enrolledAt = Date{},
                                                                     .status = EnrolledRelayRoute::Status::active});
        ASSERT_TRUE(route.has_value());
        ASSERT_TRUE(mutableStore->upsert(*route).has_value());
        mutableStore->setIsAuthorized([](const EnrolledRelayRoute&) { return true; });
    }

    TestCertificateAuthority authority;
    TestCertificateAuthority::Leaf leaf = authority.issue({"localhost"});
    RelaySigningKeyPair key = *RelaySigningKeyPair::generate();
    std::shared_ptr<RelayRouteStore> mutableStore = *RelayRouteStore::open(std::nullopt);
    std::shared_ptr<const RelayRouteStore> store = mutableStore;
    std::atomic<int64_t> clock{1767225600};
    Events events;
    std::mutex lock;
    std::vector<double> pauses;
    std::vector<Status> statuses;
};

TEST_F(RelayClientTest, ConnectsResumesRegistersDeliversInOrderSurvivesADropAndStops) {
    FakeRelay relay(leaf, signatures(), relayClock());
    auto relayClient = client(relay);
    relayClient->runLoop();
    relayClient->runLoop();
    ASSERT_TRUE(waitFor([&] { return relayClient->status() == Status::connected(); }));
    ASSERT_TRUE(waitFor([&] { return relay.socketMessages().size() >= 2; }));
    auto messages = relay.socketMessages();
    EXPECT_EQ(messages[0], "{\"resume\":{\"" + routeText + "\":0}}");
    EXPECT_EQ(messages[1], "{\"fingerprint\":\"" + std::string(64, 'a') + "\",\"macId\":\"mac-1\",\"name\":\"Desk\",\"type\":\"host_register\"}");
    EXPECT_EQ(relay.socketsOpened(), 1u) << "one loop";

    relay.push(envFrame(9));
    relay.push(envFrame(5));
    relay.push(R"({"type":"tunnel_open","tunnelId":"t1","phoneId":"p1","macId":"mac-1"})");
    relay.push(R"({"type":"tunnel_init","tunnelId":"t1","ep":"E","nonce":"N","sig":"S"})");
    relay.push(R"({"type":"tunnel_data","tunnelId":"t1","seq":1,"ct":"C1"})");
    relay.push(R"({"type":"tunnel_data","tunnelId":"t1","seq":0,"ct":"ignored"})");
    relay.push(R"({"type":"tunnel_close","tunnelId":"t1","reason":""})");
    ASSERT_TRUE(waitFor([&] { return events.count("close") == 1; }));
    EXPECT_EQ(events.all(), (std::vector<std::string>{"frame 9", "frame 5", "open t1 p1", "init t1 E", "data t1 1 C1", "close t1 "}));
    EXPECT_EQ(relayClient->cursor(routeText), 9);
    ASSERT_TRUE(waitFor([&] { return messagesOfType(relay, "ack").size() == 2; }));
    EXPECT_EQ(messagesOfType(relay, "ack")[0], "{\"route\":\"" + routeText + "\",\"seq\":9,\"type\":\"ack\"}");

    EXPECT_EQ(post(*relayClient, envelope()), AwayRelaySendResult::accepted(std::string(16, 'e'), 1));

    // A dropped live session reconnects after the base pause without counting a failure, and
    // resumes from the cursor it kept.
    relay.dropSocket();
    ASSERT_TRUE(waitFor([&] { return relay.socketsOpened() == 2 && relayClient->status() == Status::connected(); }));
    ASSERT_TRUE(waitFor([&] { return relay.socketMessages().size() >= 6; }));
    EXPECT_EQ(relay.socketMessages()[4], "{\"resume\":{\"" + routeText + "\":9}}");
    EXPECT_EQ(pausesSoFar(), (std::vector<double>{1}));
    EXPECT_EQ(relayClient->consecutiveFailures(), 0);

    relayClient->stop();
    EXPECT_EQ(relayClient->status(), Status::disconnected());
    ASSERT_TRUE(waitFor([&] { return relay.lastClose().has_value(); }));
    EXPECT_EQ(*relay.lastClose(), (std::pair<int, std::string>{1000, "disconnect"}));
    EXPECT_EQ(relay.rejected(), 0u) << "every request and upgrade carried a valid signature";
    for (const auto& request : relay.requests()) {
        EXPECT_EQ(request.header("X-Vazadar-Ts"), std::to_string(clock.load()));
        EXPECT_EQ(request.header("X-Vazadar-Nonce").size(), 16u);
    }
    // A stopped client starts a new loop.
    relayClient->runLoop();
    ASSERT_TRUE(waitFor([&] { return relay.socketsOpened() == 3; }));
    relayClient->stop();
}

TEST_F(RelayClientTest, FallsBackToPollingAfterThreeFailuresAndReturnsToTheSocketAfterTheWindow) {
    FakeRelay relay(leaf, signatures(), relayClock());
    relay.refuseNextUpgrades(3);
    relay.queueForPoll(JSON::parse(envFrame(3)).dump());
    auto relayClient = client(relay);
    relayClient->runLoop();
    ASSERT_TRUE(waitFor([&] { return events.count("frame 3") == 1; })) << "delivered by a long poll";
    EXPECT_EQ(relayClient->status(), Status::pollingFallback());
    EXPECT_EQ(relayClient->consecutiveFailures(), 3);
    EXPECT_EQ(pausesSoFar(), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(relayClient->cursor(routeText), 3);
    bool polled = false;
    for (const auto& request : relay.requests())
        if (request.target == "/v1/poll?wait=20") polled = request.body == "{\"cursors\":{\"" + routeText + "\":0}}" || polled;
    EXPECT_TRUE(polled);

    clock += 901;
    ASSERT_TRUE(waitFor([&] { return relayClient->status() == Status::connected(); }));
    EXPECT_EQ(relayClient->consecutiveFailures(), 0);
    const auto seen = statusesSoFar();
    const std::vector<Status> expected = {Status::connecting(), Status::disconnected(), Status::connecting(), Status::disconnected(),
                                          Status::connecting(), Status::pollingFallback(), Status::connecting(), Status::connected()};
    EXPECT_EQ(seen, expected);
    relayClient->stop();
}

TEST_F(RelayClientTest, ASocketThatNeverGoesLiveCountsAFailureAndAWakeReconnectsAtOnce) {
    FakeRelay relay(leaf, signatures(), relayClock());
    relay.sendHello(false);
    auto relayClient = client(relay);
    relayClient->runLoop();
    ASSERT_TRUE(waitFor([&] { return relay.openSockets() == 1 && relay.socketMessages().size() >= 2; }));
    EXPECT_EQ(relayClient->status(), Status::connecting());
    relay.dropSocket();
    ASSERT_TRUE(waitFor([&] { return relay.socketsOpened() == 2; }));
    EXPECT_EQ(pausesSoFar(), (std::vector<double>{1}));
    EXPECT_GE(events.count("disconnected"), 1u);

    // "pong" makes the second session live; a wake closes it with 1001 and reconnects at once.
    relay.push("pong");
    ASSERT_TRUE(waitFor([&] { return relayClient->status() == Status::connected(); }));
    relayClient->systemDidWake();
    ASSERT_TRUE(waitFor([&] { return relay.socketsOpened() == 3; }));
    ASSERT_TRUE(waitFor([&] { return relay.lastClose().has_value(); }));
    EXPECT_EQ(*relay.lastClose(), (std::pair<int, std::string>{1001, "system_wake"}));
    EXPECT_EQ(pausesSoFar(), (std::vector<double>{1}));
    relayClient->stop();
}

TEST_F(RelayClientTest, EnvelopePostsMapEveryReplyToItsResult) {
    FakeRelay relay(leaf, signatures(), relayClock());
    auto relayClient = client(relay);
    struct Case {
        FakeRelay::Reply reply;
        AwayRelaySendResult expected;
    };
    const std::string eid(16, 'e');
    const std::vector<Case> cases = {
        {{202, {}, R"({"seq":7})"}, AwayRelaySendResult::accepted(eid, 7)},
        {{200, {}, ""}, AwayRelaySendResult::accepted(eid, std::nullopt)},
        {{204, {}, ""}, AwayRelaySendResult::unreachable("http_204")},
        {{401, {}, R"({"error":"bad_key"})"}, AwayRelaySendResult::unauthorized("bad_key")},
        {{410, {}, ""}, AwayRelaySendResult::routeRevoked()},
        {{429, {{"Retry-After", "soon"}, {"Retry-After", "+5"}}, ""}, AwayRelaySendResult::rateLimited(5)},
        {{429, {}, ""}, AwayRelaySendResult::rateLimited(60)},
        {{302, {{"Location", "https://elsewhere.example/v1/env"}}, ""}, AwayRelaySendResult::unreachable("http_302")},
        {{500, {}, ""}, AwayRelaySendResult::unreachable("http_500")},
    };
    for (const auto& c : cases) relay.script("/v1/env", c.reply);
    for (const auto& c : cases) EXPECT_EQ(post(*relayClient, envelope(), 3), c.expected) << c.reply.status;
    const auto requests = relay.requests();
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, *envelope().wireJSON());
    EXPECT_EQ(relay.rejected(), 0u);
    EXPECT_EQ(relayClient->status(), Status::disconnected()) << "posts never change the status";
}

TEST_F(RelayClientTest, EnrolmentRequestsAreSignedWithTheCallersKeyAndMapTheirReplies) {
    FakeRelay relay(leaf, signatures(), relayClock());
    auto relayClient = client(relay);
    const auto phoneKey = *RelaySigningKeyPair::generate();
    using Result = std::expected<JSON, RelayClient::EnrolmentFailure>;
    auto enrol = [&](const JSON& request) {
        std::promise<Result> result;
        relayClient->enrol(request, phoneKey, [&](Result r) { result.set_value(std::move(r)); });
        return result.get_future().get();
    };
    relay.script("/v1/route/enroll", {201, {}, R"({"routeId":"abc"})"});
    relay.script("/v1/route/enroll", {201, {}, "[1]"});
    relay.script("/v1/route/enroll", {500, {}, R"({"error":"full"})"});
    relay.script("/v1/route/enroll", {502, {}, "<html>"});
    EXPECT_EQ(enrol(JSON{{"url", "https://a/b"}}), Result(JSON{{"routeId", "abc"}}));
    EXPECT_EQ(enrol(JSON::object()).error(), RelayClient::EnrolmentFailure(RelayEnrolmentError::invalidRoute("non-json enroll response")));
    EXPECT_EQ(enrol(JSON::object()).error(), RelayClient::EnrolmentFailure(RelayEnrolmentError::backendFailed("full")));
    EXPECT_EQ(enrol(JSON::object()).error(), RelayClient::EnrolmentFailure(RelayEnrolmentError::backendFailed("http_502")));
    EXPECT_EQ(enrol(JSON::array()).error(), RelayClient::EnrolmentFailure(RelayCoreError::invalidPlaintextJSON()));
    auto requests = relay.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].body, R"({"url":"https://a/b"})");
    EXPECT_EQ(requests[0].header("X-Vazadar-Mac-Pub"), base64Encode(phoneKey.publicKeyRaw()));

    using Removal = std::expected<void, RelayClient::EnrolmentFailure>;
    auto remove = [&] {
        std::promise<Removal> result;
        relayClient->deleteRoute(routeId, phoneKey, [&](Removal r) { result.set_value(std::move(r)); });
        return result.get_future().get();
    };
    relay.script("/v1/route/" + routeText, {404, {}, ""});
    relay.script("/v1/route/" + routeText, {410, {}, ""});
    relay.script("/v1/route/" + routeText, {403, {}, R"({"error":"not_yours"})"});
    EXPECT_TRUE(remove().has_value());
    EXPECT_TRUE(remove().has_value());
    EXPECT_EQ(remove().error(), RelayClient::EnrolmentFailure(RelayEnrolmentError::backendFailed("not_yours")));
    EXPECT_TRUE(remove().has_value()) << "the default reply is 204";
    requests = relay.requests();
    EXPECT_EQ(requests.back().method, "DELETE");
    EXPECT_EQ(requests.back().target, "/v1/route/" + routeText);
    EXPECT_EQ(requests.back().header("Content-Type"), "");
    EXPECT_EQ(requests.back().header("Content-Length"), "") << "no body at all";
    EXPECT_EQ(relay.rejected(), 0u);
}

TEST_F(RelayClientTest, RefusesARelayItCannotVerify) {
    TestCertificateAuthority stranger;
    FakeRelay untrusted(stranger.issue({"localhost"}), signatures(), relayClock());
    auto relayClient = client(untrusted);
    EXPECT_EQ(post(*relayClient, envelope()), AwayRelaySendResult::unreachable("network_error"));
    relayClient->runLoop();
    ASSERT_TRUE(waitFor([&] { return relayClient->consecutiveFailures() >= 1; }));
    relayClient->stop();
    EXPECT_TRUE(untrusted.requests().empty());
    EXPECT_EQ(untrusted.socketsOpened(), 0u);

    // Trusted CA, but the certificate names another host than the one asked for.
    FakeRelay named(authority.issue({"relay.example"}), signatures(), relayClock());
    auto wrongHost = client("https://other.example", authority.certificatePEM(), named.port());
    EXPECT_EQ(post(*wrongHost, envelope()), AwayRelaySendResult::unreachable("network_error"));
    wrongHost->runLoop();
    ASSERT_TRUE(waitFor([&] { return wrongHost->consecutiveFailures() >= 1; }));
    wrongHost->stop();
    EXPECT_TRUE(named.requests().empty());
    auto rightHost = client("https://relay.example", authority.certificatePEM(), named.port());
    EXPECT_EQ(post(*rightHost, envelope()).kind(), AwayRelaySendResult::Case::accepted);
    EXPECT_EQ(named.requests().size(), 1u);
}

TEST_F(RelayClientTest, TunnelDataCompletesOnlyOnceItsTextHasLeftAndKeepsItsOrder) {
    FakeRelay relay(leaf, signatures(), relayClock());
    auto relayClient = client(relay);
    relayClient->runLoop();
    ASSERT_TRUE(waitFor([&] { return relayClient->status() == Status::connected(); }));
    ASSERT_TRUE(waitFor([&] { return relay.socketMessages().size() >= 2; }));
    relay.holdReading(true);

    // 128 records of 256 KiB: far more than the loopback socket buffers hold.
    constexpr int records = 128;
    const std::string ct(256 * 1024, 'z');
    std::mutex order;
    std::vector<uint64_t> completed;
    for (uint64_t seq = 1; seq <= records; ++seq)
        relayClient->tunnelData("t1", seq, ct, [&, seq](bool sent) {
            EXPECT_TRUE(sent);
            std::lock_guard guard(order);
            completed.push_back(seq);
        });
    auto done = [&] {
        std::lock_guard guard(order);
        return completed.size();
    };
    ASSERT_TRUE(waitFor([&] { return done() >= 1; }));
    EXPECT_LT(done(), static_cast<size_t>(records)) << "records wait while the relay does not read";

    relay.holdReading(false);
    ASSERT_TRUE(waitFor([&] { return done() == records; }));
    {
        std::lock_guard guard(order);
        for (size_t i = 0; i < completed.size(); ++i) EXPECT_EQ(completed[i], i + 1);
    }
    ASSERT_TRUE(waitFor([&] { return messagesOfType(relay, "tunnel_data").size() == records; }));
    const auto sent = messagesOfType(relay, "tunnel_data");
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_NE(sent[i].find("\"seq\":" + std::to_string(i + 1) + ","), std::string::npos) << i;

    // Without a socket a record completes at once, unsent.
    relayClient->stop();
    std::promise<bool> unsent;
    relayClient->tunnelData("t1", records + 1, "c", [&](bool sent) { unsent.set_value(sent); });
    EXPECT_FALSE(unsent.get_future().get());
}

TEST(RelayClientDefaults, BaseURLPreferenceAndSignedHeaders) {
    auto key = *RelaySigningKeyPair::generate();
    RelayClient::Config config;
    config.baseURL = "https://relay.example/ignored";
    config.now = [] { return Date::fromUnix(1767225600.9); };
    auto relayClient = RelayClient::make(key, std::move(config));
    auto headers = relayClient->signedHeaders("POST", "/v1/env", "{}", std::string("0011223344556677"));
    ASSERT_TRUE(headers.has_value());
    ASSERT_EQ(headers->size(), 4u);
    EXPECT_EQ((*headers)[0], (std::pair<std::string, std::string>{"X-Vazadar-Ts", "1767225600"}));
    EXPECT_EQ((*headers)[1], (std::pair<std::string, std::string>{"X-Vazadar-Nonce", "0011223344556677"}));
    EXPECT_EQ((*headers)[3].second, base64Encode(key.publicKeyRaw()));
    EXPECT_TRUE(RelaySigningKeyPair::verifyRequest(*base64Decode((*headers)[2].second), "POST", "/v1/env", "{}", "1767225600",
                                                   "0011223344556677", key.publicKeyRaw()));
}

}  // namespace
}  // namespace vazadar
