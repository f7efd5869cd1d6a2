#include "VazadarPlatform/Net/SecureWebSocket.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <mutex>
#include <thread>

#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// A WSS server on 127.0.0.1: answers "x" with "echo:x", "binary" with a binary message holding
// a bad UTF-8 byte, and records the upgrade's headers and the close it was sent. With `refuse`
// set it answers the upgrade with 403.
class WSSServer {
public:
    WSSServer(const testing::TestCertificateAuthority::Leaf& leaf, bool refuse = false)
        : context_(ssl::context::tls_server), acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)), refuse_(refuse) {
        context_.use_certificate_chain(asio::buffer(leaf.certificatePEM));
        context_.use_private_key(asio::buffer(leaf.privateKeyPEM), ssl::context::pem);
        thread_ = std::thread([this] { serve(); });
    }
    ~WSSServer() {
        beast::error_code ignored;
        acceptor_.close(ignored);
        thread_.join();
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    std::string header(const std::string& name) {
        std::lock_guard guard(lock_);
        return std::string(upgrade_[name]);
    }
    // The close the server was sent, once it has read one.
    std::optional<websocket::close_reason> closeReason() {
        std::lock_guard guard(lock_);
        return closeReason_;
    }

private:
    // One connection at a time, blocking: enough for these tests.
    void serve() {
        beast::error_code error;
        tcp::socket socket(io_);
        acceptor_.accept(socket, error);
        if (error) return;
        websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), context_);
        ws.next_layer().handshake(ssl::stream_base::server, error);
        if (error) return;
        beast::flat_buffer buffer;
        http::request<http::string_body> upgrade;
        http::read(ws.next_layer(), buffer, upgrade, error);
        if (error) return;
        {
            std::lock_guard guard(lock_);
            upgrade_ = upgrade;
        }
        if (refuse_) {
            http::response<http::string_body> refusal(http::status::forbidden, 11);
            refusal.prepare_payload();
            http::write(ws.next_layer(), refusal, error);
            return;
        }
        ws.accept(upgrade, error);
        while (!error) {
            beast::flat_buffer message;
            ws.read(message, error);
            if (error == websocket::error::closed) {
                std::lock_guard guard(lock_);
                closeReason_ = ws.reason();
                return;
            }
            if (error) return;
            const std::string text = beast::buffers_to_string(message.data());
            if (text == "binary") {
                ws.binary(true);
                ws.write(asio::buffer(std::string("a\xff")), error);
            } else {
                ws.text(true);
                ws.write(asio::buffer("echo:" + text), error);
            }
        }
    }

    asio::io_context io_;
    ssl::context context_;
    tcp::acceptor acceptor_;
    bool refuse_;
    std::mutex lock_;
    http::request<http::string_body> upgrade_;
    std::optional<websocket::close_reason> closeReason_;
    std::thread thread_;
};

using Failure = SecureWebSocket::Failure;
using Connected = std::expected<std::shared_ptr<SecureWebSocket>, Failure>;

class SecureWebSocketTest : public ::testing::Test {
protected:
    testing::TestCertificateAuthority authority;
    testing::TestCertificateAuthority::Leaf leaf = authority.issue({"relay.test"});
    asio::io_context io;

    // Runs the context until `done` holds.
    template <class Done>
    void runUntil(Done done) {
        while (!done()) {
            io.restart();
            io.run_one();
        }
    }

    Connected connect(uint16_t port, std::string url, std::optional<std::string> anchor) {
        std::optional<Connected> result;
        SecureWebSocket::Request request;
        request.url = std::move(url);
        request.headers = {{"X-Vazadar-Sig", "signed"}};
        SecureWebSocket::connect(io, {std::move(anchor), port}, request, [&](Connected connected) { result = std::move(connected); });
        runUntil([&] { return result.has_value(); });
        return std::move(*result);
    }

    std::expected<std::string, Failure> receive(SecureWebSocket& socket) {
        std::optional<std::expected<std::string, Failure>> result;
        socket.receive([&](auto message) { result = std::move(message); });
        runUntil([&] { return result.has_value(); });
        return std::move(*result);
    }
};

TEST_F(SecureWebSocketTest, ExchangesMessagesInOrderAndClosesWithItsReason) {
    WSSServer server(leaf);
    auto socket = connect(server.port(), "wss://relay.test/v1/ws", authority.certificatePEM());
    ASSERT_TRUE(socket.has_value()) << static_cast<int>(socket.error());
    EXPECT_EQ(server.header("X-Vazadar-Sig"), "signed");
    EXPECT_EQ(server.header("Host"), "relay.test");

    std::vector<std::string> sent;
    for (const char* text : {"one", "two", "binary"}) (*socket)->send(text, [&, text](bool ok) { if (ok) sent.push_back(text); });
    EXPECT_EQ(receive(**socket), "echo:one");
    EXPECT_EQ(receive(**socket), "echo:two");
    EXPECT_EQ(receive(**socket), "a\xEF\xBF\xBD");
    EXPECT_EQ(sent, (std::vector<std::string>{"one", "two", "binary"}));

    (*socket)->close(1001, "network");
    EXPECT_EQ(receive(**socket).error(), Failure::closed);
    bool refused = false;
    (*socket)->send("late", [&](bool ok) { refused = !ok; });
    // The close frame is written as the context runs; the server records it when read.
    runUntil([&] { return refused && server.closeReason().has_value(); });
    const auto reason = *server.closeReason();
    EXPECT_EQ(reason.code, 1001);
    EXPECT_EQ(std::string(reason.reason.data(), reason.reason.size()), "network");
}

TEST_F(SecureWebSocketTest, RefusesUnverifiedPeersAndDeclinedUpgrades) {
    {
        WSSServer server(leaf);
        testing::TestCertificateAuthority stranger;
        EXPECT_EQ(connect(server.port(), "wss://relay.test/v1/ws", stranger.certificatePEM()).error(), Failure::tls);
    }
    {
        WSSServer server(leaf);
        EXPECT_EQ(connect(server.port(), "wss://other.test/v1/ws", authority.certificatePEM()).error(), Failure::tls);
    }
    {
        WSSServer server(leaf, true);
        EXPECT_EQ(connect(server.port(), "wss://relay.test/v1/ws", authority.certificatePEM()).error(), Failure::upgradeRefused);
    }
    EXPECT_EQ(connect(1, "ws://relay.test/", authority.certificatePEM()).error(), Failure::invalidURL);
}

}  // namespace
}  // namespace vazadar
