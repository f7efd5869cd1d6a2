#include <gtest/gtest.h>

#include <future>
#include <string>

#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"
#include "VazadarTelemetry/Upload/HTTPSTelemetryTransport.hpp"
#include "VazadarTelemetry/Upload/LoopbackTelemetryTransport.hpp"
#include "VazadarTelemetry/Upload/TelemetrySender.hpp"
#include "VazadarTelemetry/Upload/UpdateCheckHeaders.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/support/TestCertificateAuthority.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using vazadar::testing::TempFolder;
using vazadar::testing::TestCertificateAuthority;

namespace {

using Sender = TelemetrySender;

TelemetryStandIn::Reply reply(unsigned status, std::string body,
                              std::vector<std::pair<std::string, std::string>> headers = {}, bool held = false) {
    return {status, std::move(body), std::move(headers), held};
}

Sender::Reply sendAndWait(const Sender& sender, std::string body) {
    std::promise<Sender::Reply> reply;
    sender.send(std::move(body), [&](Sender::Reply r) { reply.set_value(r); });
    return reply.get_future().get();
}

Sender::Outcome postAndWait(const Sender& sender, std::string body, bool expectsNoContent) {
    std::promise<Sender::Outcome> outcome;
    sender.post(std::move(body), expectsNoContent, [&](Sender::Outcome o) { outcome.set_value(o); });
    return outcome.get_future().get();
}

}  // namespace

TEST(TelemetrySender, RepliesMapToOutcomes) {
    const std::string big = "{\"stop\":7,\"pad\":\"" + std::string(5000, 'x') + "\"}";
    struct Case {
        unsigned status;
        std::string body;
        Sender::Outcome expected;
    } cases[] = {
        {200, R"({"stop":7})", Sender::Stop{7}},
        {200, R"({"stop":2.9})", Sender::Stop{2}},
        {200, R"({"stop":true})", Sender::Stop{1}},
        {200, R"({"stop":false})", Sender::Accepted{}},
        {200, R"({"stop":0})", Sender::Accepted{}},
        {200, R"({"stop":-3})", Sender::Accepted{}},
        {200, R"({"stop":"7"})", Sender::Accepted{}},
        {200, R"([{"stop":7}])", Sender::Accepted{}},
        {200, "not json", Sender::Accepted{}},
        {200, "", Sender::Accepted{}},
        {200, big, Sender::Accepted{}},
        {201, R"({"stop":7})", Sender::Accepted{}},
        {204, "", Sender::Accepted{}},
        {400, "", Sender::Rejected{}},
        {413, "", Sender::Rejected{}},
        {415, "", Sender::Rejected{}},
        {404, "", Sender::Retry{}},
        {429, "", Sender::Retry{}},
        {500, "", Sender::Retry{}},
        {503, "", Sender::Retry{}},
        {307, "", Sender::Retry{}},
        {101, "", Sender::Retry{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sender::outcome(c.status, c.body), c.expected) << c.status << " " << c.body.substr(0, 40);
}

TEST(TelemetrySender, OnlyAnExactStoredHeaderOnAnAcceptedUploadConfirmsTheExits) {
    struct Case {
        unsigned status;
        std::string body;
        std::string name, value;
        bool stored;
    } cases[] = {
        {200, "", "X-Vazadar-Exits", "stored", true},
        {204, "", "x-vazadar-exits", "stored", true},
        {200, "", "X-Vazadar-Exits", "Stored", false},
        {200, "", "X-Vazadar-Exits", " stored", false},
        {200, R"({"stop":3})", "X-Vazadar-Exits", "stored", false},
        {500, "", "X-Vazadar-Exits", "stored", false},
        {200, "", "X-Other", "stored", false},
    };
    for (const auto& c : cases) {
        const auto reply = Sender::reply({c.status, {{c.name, c.value}}, c.body});
        EXPECT_EQ(reply.exitsStored, c.stored) << c.status << " " << c.name << ": " << c.value;
    }
}

// The exchanges against a stand-in, over plain HTTP to this computer and over verified TLS.
class TelemetrySenderExchange : public ::testing::TestWithParam<bool> {
protected:
    bool tls() const { return GetParam(); }
    std::unique_ptr<TelemetryStandIn> standIn() const {
        return tls() ? std::make_unique<TelemetryStandIn>(leaf) : std::make_unique<TelemetryStandIn>();
    }
    std::shared_ptr<TelemetryTransport> transport() const {
        if (tls()) return std::make_shared<HTTPSTelemetryTransport>(HTTPSClient::Options{authority.certificatePEM(), std::nullopt});
        return std::make_shared<LoopbackTelemetryTransport>();
    }
    Sender senderTo(const std::string& url) const { return Sender(url, "1.4.2", transport()); }

    TestCertificateAuthority authority;
    TestCertificateAuthority::Leaf leaf = authority.issue();
};

INSTANTIATE_TEST_SUITE_P(Transports, TelemetrySenderExchange, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HTTPS" : "LoopbackHTTP"; });

TEST_P(TelemetrySenderExchange, PostsTheBodyAsJSONWithTheVersionAndReadsTheReply) {
    auto service = standIn();
    service->script(reply(200, "", {{"X-Vazadar-Exits", "stored"}}));
    const auto sender = senderTo(service->url());
    EXPECT_EQ(sendAndWait(sender, R"({"v":1})"), (Sender::Reply{Sender::Accepted{}, true}));

    const auto received = service->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/api/t");
    EXPECT_EQ(received[0].header("User-Agent"), "Vazadar/1.4.2");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("Cookie"), "");
    EXPECT_EQ(received[0].body, R"({"v":1})");

    service->script(reply(200, R"({"stop":4})", {{"X-Vazadar-Exits", "stored"}}));
    EXPECT_EQ(sendAndWait(sender, "{}"), (Sender::Reply{Sender::Stop{4}, false}));
    // A 200 past the parsed size is still accepted; one past what is read at all is retried.
    service->script(reply(200, "{\"stop\":4,\"pad\":\"" + std::string(8000, 'x') + "\"}"));
    EXPECT_EQ(sendAndWait(sender, "{}"), (Sender::Reply{Sender::Accepted{}, false}));
    service->script(reply(200, std::string(TelemetryTransport::maxReplyBytes + 1, 'x')));
    EXPECT_EQ(sendAndWait(sender, "{}"), Sender::Reply{});
}

TEST_P(TelemetrySenderExchange, ARedirectIsNeverFollowed) {
    auto first = standIn();
    auto second = standIn();
    first->script(reply(307, "", {{"Location", second->url()}}));
    first->script(reply(308, "", {{"Location", second->url()}}));
    const auto sender = senderTo(first->url());
    EXPECT_EQ(sendAndWait(sender, R"({"mid":"x"})"), Sender::Reply{});
    EXPECT_EQ(postAndWait(sender, R"({"forget":true})", true), Sender::Outcome{Sender::Retry{}});
    EXPECT_EQ(first->count(), 2u);
    EXPECT_EQ(second->count(), 0u);
}

TEST_P(TelemetrySenderExchange, TheForgetRequestCountsOnlyA204) {
    auto service = standIn();
    service->script(reply(200, ""));
    service->script(reply(204, ""));
    service->script(reply(400, ""));
    service->script(reply(400, ""));
    const auto sender = senderTo(service->url());
    EXPECT_EQ(postAndWait(sender, "{}", true), Sender::Outcome{Sender::Retry{}});
    EXPECT_EQ(postAndWait(sender, "{}", true), Sender::Outcome{Sender::Accepted{}});
    EXPECT_EQ(postAndWait(sender, "{}", true), Sender::Outcome{Sender::Retry{}});
    EXPECT_EQ(postAndWait(sender, "{}", false), Sender::Outcome{Sender::Rejected{}});
}

TEST_P(TelemetrySenderExchange, ABlockingSendGivesUpAtItsTimeOut) {
    auto service = standIn();
    service->script(reply(200, "", {{"X-Vazadar-Exits", "stored"}}, true));
    const auto sender = senderTo(service->url());
    EXPECT_EQ(sender.sendBlocking("{}", 0.2), Sender::Reply{});
    service->release();

    service->script(reply(200, "", {{"X-Vazadar-Exits", "stored"}}));
    EXPECT_EQ(sender.sendBlocking("{}", 10), (Sender::Reply{Sender::Accepted{}, true}));
}

TEST(TelemetrySender, TransportFailuresRetry) {
    // Nothing listens once the stand-in is gone; a scheme other than loopback http is not sent.
    std::string url;
    {
        TelemetryStandIn gone;
        url = gone.url();
    }
    auto loopback = [](const std::string& url) { return Sender(url, "1", std::make_shared<LoopbackTelemetryTransport>()); };
    EXPECT_EQ(sendAndWait(loopback(url), "{}"), Sender::Reply{});
    EXPECT_EQ(sendAndWait(loopback("http://example.com/api/t"), "{}"), Sender::Reply{});
    EXPECT_EQ(sendAndWait(Sender("https://127.0.0.1/api/t", "1", nullptr), "{}"), Sender::Reply{});
}

TEST(HTTPSTelemetryTransport, SendsNothingToAServerItCannotVerify) {
    TestCertificateAuthority trusted, stranger;
    TelemetryStandIn service(stranger.issue());
    auto over = [&](std::optional<std::string> anchor, const std::string& url) {
        return Sender(url, "1", std::make_shared<HTTPSTelemetryTransport>(HTTPSClient::Options{std::move(anchor), std::nullopt}));
    };
    EXPECT_EQ(sendAndWait(over(trusted.certificatePEM(), service.url()), "{}"), Sender::Reply{});
    EXPECT_EQ(sendAndWait(over(std::nullopt, service.url()), "{}"), Sender::Reply{});
    // Trusted, but the certificate does not name the host: reached on 127.0.0.1 as "localhost"
    // works, as another name it does not.
    TelemetryStandIn named(trusted.issue());
    const std::string path = ":" + std::to_string(named.port()) + "/api/t";
    EXPECT_EQ(sendAndWait(over(trusted.certificatePEM(), "https://localhost" + path), "{}"), (Sender::Reply{Sender::Accepted{}, false}));
    HTTPSClient::Options elsewhere{trusted.certificatePEM(), named.port()};
    EXPECT_EQ(sendAndWait(Sender("https://telemetry.example" + path, "1", std::make_shared<HTTPSTelemetryTransport>(elsewhere)), "{}"),
              Sender::Reply{});
    EXPECT_EQ(service.count(), 0u);
    EXPECT_EQ(named.count(), 1u);
}

TEST(LoopbackTelemetryTransport, OnlyHTTPToThisComputerIsATarget) {
    struct Case {
        std::string url;
        bool loopback;
        uint16_t port;
        std::string target;
    } cases[] = {
        {"http://127.0.0.1:8080/api/t", true, 8080, "/api/t"},
        {"HTTP://LOCALHOST/api/t?x=1", true, 80, "/api/t?x=1"},
        {"http://[::1]:9/", true, 9, "/"},
        {"http://127.0.0.1", true, 80, "/"},
        {"http://example.com/api/t", false, 0, ""},
        {"http://127.0.0.2/api/t", false, 0, ""},
        {"http://user@127.0.0.1/api/t", false, 0, ""},
        {"https://127.0.0.1/api/t", false, 0, ""},
        {"ftp://127.0.0.1/api/t", false, 0, ""},
        {"http://127.0.0.1:0/", false, 0, ""},
        {"not a url", false, 0, ""},
    };
    for (const auto& c : cases) {
        const auto target = LoopbackTelemetryTransport::loopbackTarget(c.url);
        ASSERT_EQ(target.has_value(), c.loopback) << c.url;
        if (!target) continue;
        EXPECT_EQ(target->port, c.port) << c.url;
        EXPECT_EQ(target->target, c.target) << c.url;
    }
}

TEST(UpdateCheckHeaders, TheMachineAndPlatformAndADeveloperFlagOnlyWhileTelemetryIsOn) {
    TempFolder folder;
    PreferencesStore defaults(folder.path() / "preferences.json");
    auto environment = vazadar::testing::telemetryEnvironment();

    auto release = UpdateCheckHeaders::headers(defaults, environment, false, std::nullopt);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->size(), 2u);
    EXPECT_EQ(release->at("X-Vazadar-Platform"), "linux");
    EXPECT_EQ(release->at("X-Vazadar-Mac").size(), 22u);

    for (const std::string build : {"local", "", "123456789"}) {
        environment.build = build;
        auto developer = UpdateCheckHeaders::headers(defaults, environment, false, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
        ASSERT_TRUE(developer);
        EXPECT_EQ(developer->at("X-Vazadar-Dev"), "1") << build;
    }
    environment.build = "1207";
    EXPECT_EQ(UpdateCheckHeaders::headers(defaults, environment, true, std::nullopt)->count("X-Vazadar-Dev"), 1u);

    TempFolder off;
    PreferencesStore optedOut(off.path() / "preferences.json");
    optedOut.set(TelemetryDefaultsKey::disabled, true);
    EXPECT_FALSE(UpdateCheckHeaders::headers(optedOut, environment, true, std::nullopt));
    EXPECT_FALSE(optedOut.hasStoredValue(TelemetryDefaultsKey::localID));
}
