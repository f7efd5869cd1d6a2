#include "VazadarPlatform/Net/HTTPSClient.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/TLSStandInServer.hpp"
#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;

using TLSServer = testing::TLSStandInServer;

std::string ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nX-First: 1\r\nRetry-After: 5\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

using Failure = HTTPSClient::Failure;

HTTPSClient::Request get(std::string url) {
    HTTPSClient::Request request;
    request.url = std::move(url);
    return request;
}

class HTTPSClientTest : public ::testing::Test {
protected:
    testing::TestCertificateAuthority authority;
    testing::TestCertificateAuthority::Leaf leaf = authority.issue({"relay.test"});

    HTTPSClient trusting(uint16_t port) const { return HTTPSClient({authority.certificatePEM(), port}); }
};

TEST_F(HTTPSClientTest, ExchangesWithAServerItTrusts) {
    TLSServer server(leaf, [](const Request& request) { return ok("got " + request.body()); });
    auto request = get("https://relay.test:8443/v1/env?x=1");
    request.method = "POST";
    request.headers = {{"X-Vazadar-Ts", "1"}};
    request.body = "{}";
    request.bodyLimit = 1024;
    auto response = trusting(server.port()).fetch(request);
    ASSERT_TRUE(response.has_value()) << static_cast<int>(response.error());
    EXPECT_EQ(response->status, 200u);
    EXPECT_EQ(response->body, "got {}");
    ASSERT_GE(response->headers.size(), 2u);
    EXPECT_EQ(response->headers[0], (std::pair<std::string, std::string>{"X-First", "1"}));
    EXPECT_EQ(response->headers[1], (std::pair<std::string, std::string>{"Retry-After", "5"}));
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].target(), "/v1/env?x=1");
    EXPECT_EQ(received[0][http::field::host], "relay.test:8443");
    EXPECT_EQ(received[0]["X-Vazadar-Ts"], "1");
}

TEST_F(HTTPSClientTest, RefusesWhatItCannotVerifyAndNeverFollowsRedirects) {
    TLSServer server(leaf, [](const Request&) { return std::string("HTTP/1.1 302 Found\r\nLocation: https://elsewhere/\r\nContent-Length: 0\r\n\r\n"); });
    auto redirect = trusting(server.port()).fetch(get("https://relay.test/"));
    ASSERT_TRUE(redirect.has_value());
    EXPECT_EQ(redirect->status, 302u);
    EXPECT_EQ(server.received().size(), 1u);

    // Another host name than the certificate's, and a CA the client does not trust.
    EXPECT_EQ(trusting(server.port()).fetch(get("https://other.test/")).error(), Failure::tls);
    testing::TestCertificateAuthority stranger;
    EXPECT_EQ(HTTPSClient({stranger.certificatePEM(), server.port()}).fetch(get("https://relay.test/")).error(), Failure::tls);
    EXPECT_EQ(HTTPSClient({std::nullopt, server.port()}).fetch(get("https://relay.test/")).error(), Failure::tls);
    EXPECT_EQ(server.received().size(), 1u);

    for (const char* bad : {"http://relay.test/", "https://user@relay.test/", "https://relay.test/#f", "relay.test"})
        EXPECT_EQ(trusting(server.port()).fetch(get(bad)).error(), Failure::invalidURL) << bad;
}

TEST_F(HTTPSClientTest, BodyLimitAndDeadline) {
    TLSServer large(leaf, [](const Request&) { return ok(std::string(2048, 'x')); });
    auto limited = get("https://relay.test/");
    limited.bodyLimit = 1024;
    EXPECT_EQ(trusting(large.port()).fetch(limited).error(), Failure::tooLarge);
    TLSServer silent(leaf, [](const Request&) { return std::string(); });
    auto impatient = get("https://relay.test/");
    impatient.timeout = 0.3;
    EXPECT_EQ(trusting(silent.port()).fetch(impatient).error(), Failure::timedOut);
}

TEST_F(HTTPSClientTest, StartedExchangesCompleteOnTheirContextAndCanBeCancelled) {
    TLSServer server(leaf, [](const Request& request) { return request.target() == "/hold" ? std::string() : ok("fine"); });
    asio::io_context io;
    auto work = asio::make_work_guard(io);
    std::thread runner([&io] { io.run(); });
    std::promise<HTTPSClient::Result> quick;
    std::promise<HTTPSClient::Result> held;
    auto client = trusting(server.port());
    client.start(io, get("https://relay.test/"), [&](HTTPSClient::Result result) { quick.set_value(std::move(result)); });
    auto exchange = client.start(io, get("https://relay.test/hold"), [&](HTTPSClient::Result result) { held.set_value(std::move(result)); });
    auto first = quick.get_future().get();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->body, "fine");
    // The held exchange is cancelled once the server has its request.
    while (server.received().size() < 2) std::this_thread::yield();
    exchange->cancel();
    EXPECT_EQ(held.get_future().get().error(), Failure::cancelled);
    exchange->cancel();
    work.reset();
    runner.join();
}

}  // namespace
}  // namespace vazadar
