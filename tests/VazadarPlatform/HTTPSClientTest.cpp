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

#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;

// A TLS server on 127.0.0.1 answering each request with the raw text `reply` gives; an empty
// text leaves the request unanswered (the connection stays open until the server ends).
class TLSServer {
public:
    TLSServer(const testing::TestCertificateAuthority::Leaf& leaf, std::function<std::string(const Request&)> reply)
        : context_(ssl::context::tls_server), acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)),
          reply_(std::move(reply)) {
        context_.use_certificate_chain(asio::buffer(leaf.certificatePEM));
        context_.use_private_key(asio::buffer(leaf.privateKeyPEM), ssl::context::pem);
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~TLSServer() {
        io_.stop();
        thread_.join();
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::vector<Request> received() {
        std::lock_guard guard(lock_);
        return received_;
    }

private:
    using Stream = beast::ssl_stream<beast::tcp_stream>;

    void accept() {
        acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error) return;
            auto stream = std::make_shared<Stream>(std::move(socket), context_);
            stream->async_handshake(ssl::stream_base::server, [this, stream](beast::error_code error) {
                if (error) return;
                auto buffer = std::make_shared<beast::flat_buffer>();
                auto request = std::make_shared<Request>();
                http::async_read(*stream, *buffer, *request, [this, stream, buffer, request](beast::error_code error, size_t) {
                    if (error) return;
                    std::string text;
                    {
                        std::lock_guard guard(lock_);
                        received_.push_back(*request);
                        open_.push_back(stream);
                    }
                    text = reply_(*request);
                    if (text.empty()) return;
                    auto bytes = std::make_shared<std::string>(std::move(text));
                    asio::async_write(*stream, asio::buffer(*bytes), [stream, bytes](beast::error_code, size_t) {});
                });
            });
            accept();
        });
    }

    asio::io_context io_;
    ssl::context context_;
    tcp::acceptor acceptor_;
    std::function<std::string(const Request&)> reply_;
    std::mutex lock_;
    std::vector<Request> received_;
    std::vector<std::shared_ptr<Stream>> open_;
    std::thread thread_;
};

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
