#include "VazadarUpdates/Status/BetaStatusFetcher.hpp"

#include <gtest/gtest.h>

#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/TLSStandInServer.hpp"
#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

using testing::TLSStandInServer;
using Failure = BetaStatusFetcher::Failure;

std::string chunked(const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return "HTTP/1.1 200 X\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

class BetaStatusFetcherTest : public ::testing::Test {
protected:
    testing::TestCertificateAuthority authority;
    testing::TestCertificateAuthority::Leaf leaf = authority.issue({testing::updatesTestHost});
    const std::map<std::string, std::string> report{{"X-Vazadar-Mac", "m1"}, {"X-Vazadar-Platform", "linux"}};

    BetaStatusFetcher fetcher(const TLSStandInServer& server, const std::string& url = "https://updates.vazadar.test/beta/status.json",
                              double timeout = BetaStatusFetcher::defaultTimeout) const {
        return BetaStatusFetcher("1.4.2", *URL::fromString(url), report, {authority.certificatePEM(), server.port()}, timeout);
    }
};

TEST_F(BetaStatusFetcherTest, ReturnsTheBodyOfA200WithTheReportHeaders) {
    TLSStandInServer server(leaf, [](const auto&) { return TLSStandInServer::answer(200, "envelope", "Set-Cookie: a=1\r\n"); });
    const auto f = fetcher(server);
    EXPECT_EQ(f.userAgent(), "Vazadar/1.4.2");
    EXPECT_EQ(f.fetch(), "envelope");
    EXPECT_EQ(f.fetch(), "envelope");
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method_string(), "GET");
    EXPECT_EQ(received[0].target(), "/beta/status.json");
    EXPECT_EQ(received[0]["User-Agent"], "Vazadar/1.4.2");
    EXPECT_EQ(received[0]["X-Vazadar-Mac"], "m1");
    EXPECT_EQ(received[0]["X-Vazadar-Platform"], "linux");
    EXPECT_EQ(received[1].count("Cookie"), 0u);

    TLSStandInServer empty(leaf, [](const auto&) { return TLSStandInServer::answer(200, ""); });
    EXPECT_EQ(fetcher(empty).fetch(), "");
}

TEST_F(BetaStatusFetcherTest, AnythingButA200IsTheAnswerNeverFollowed) {
    TLSStandInServer elsewhere(leaf, [](const auto&) { return TLSStandInServer::answer(200, "other"); });
    const std::string location = "Location: https://updates.vazadar.test:" + std::to_string(elsewhere.port()) + "/beta/status.json\r\n";
    TLSStandInServer moved(leaf, [location](const auto&) { return TLSStandInServer::answer(301, "", location); });
    EXPECT_EQ(fetcher(moved).fetch(), std::unexpected(Failure(BetaFetchError::http(301))));
    EXPECT_TRUE(elsewhere.received().empty());
    for (unsigned status : {204u, 404u, 500u}) {
        TLSStandInServer server(leaf, [status](const auto&) { return TLSStandInServer::answer(status, "x"); });
        EXPECT_EQ(fetcher(server).fetch(), std::unexpected(Failure(BetaFetchError::http(static_cast<int>(status))))) << status;
    }
}

TEST_F(BetaStatusFetcherTest, BoundsTheBodyWhileItStreams) {
    const std::string full(BetaStatusFetcher::maxResponseBytes, 'e');
    const Failure tooLarge = BetaFetchError::of(BetaFetchError::Kind::tooLarge);
    TLSStandInServer announced(leaf, [&](const auto&) { return TLSStandInServer::answer(200, full + "e"); });
    EXPECT_EQ(fetcher(announced).fetch(), std::unexpected(tooLarge));
    TLSStandInServer exact(leaf, [&](const auto&) { return chunked(full); });
    EXPECT_EQ(fetcher(exact).fetch(), full);
    TLSStandInServer over(leaf, [&](const auto&) { return chunked(full + "e"); });
    EXPECT_EQ(fetcher(over).fetch(), std::unexpected(tooLarge));
    // Headers, then a body that never comes.
    TLSStandInServer slow(leaf, [](const auto&) { return std::string("HTTP/1.1 200 X\r\nContent-Length: 10\r\n\r\nabc"); });
    EXPECT_EQ(fetcher(slow, "https://updates.vazadar.test/beta/status.json", 0.3).fetch(),
              std::unexpected(Failure(HTTPSClient::Failure::timedOut)));
}

TEST_F(BetaStatusFetcherTest, ReportHeadersGoOnlyToTheServiceHost) {
    TLSStandInServer server(leaf, [](const auto&) { return TLSStandInServer::answer(200, "ok"); });
    struct Case {
        const char* url;
        bool reported;
    };
    const Case cases[] = {
        {"https://updates.vazadar.test:443/beta/status.json", true},
        {"https://UPDATES.vazadar.test/beta/status.json", true},
        {"https://updates.vazadar.test:8443/beta/status.json", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(fetcher(server, c.url).fetch().has_value()) << c.url;
        const auto last = server.received().back();
        EXPECT_EQ(last["User-Agent"], "Vazadar/1.4.2") << c.url;
        EXPECT_EQ(last.count("X-Vazadar-Mac"), c.reported ? 1u : 0u) << c.url;
    }
    struct Allowed {
        const char* url;
        bool allowed;
    };
    const Allowed table[] = {
        {"https://updates.vazadar.test/x", true},        {"HTTPS://updates.vazadar.test/x", true},
        {"https://updates.vazadar.test:443/x", true},    {"http://updates.vazadar.test/x", false},
        {"https://other.test/x", false},                 {"https://user@updates.vazadar.test/x", false},
        {"https://u:p@updates.vazadar.test/x", false},   {"https://updates.vazadar.test:8443/x", false},
        {"https://updates.vazadar.test.evil.test/x", false},
    };
    for (const auto& c : table) EXPECT_EQ(BetaStatusFetcher::isAllowedServiceURL(*URL::fromString(c.url)), c.allowed) << c.url;
}

}  // namespace
}  // namespace vazadar
