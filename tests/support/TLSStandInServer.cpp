#include "tests/support/TLSStandInServer.hpp"

#include <boost/asio/write.hpp>

namespace vazadar::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

TLSStandInServer::TLSStandInServer(const TestCertificateAuthority::Leaf& leaf, std::function<std::string(const Request&)> reply)
    : context_(ssl::context::tls_server), acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)),
      reply_(std::move(reply)) {
    context_.use_certificate_chain(asio::buffer(leaf.certificatePEM));
    context_.use_private_key(asio::buffer(leaf.privateKeyPEM), ssl::context::pem);
    accept();
    thread_ = std::thread([this] { io_.run(); });
}

TLSStandInServer::~TLSStandInServer() {
    io_.stop();
    thread_.join();
}

std::vector<TLSStandInServer::Request> TLSStandInServer::received() {
    std::lock_guard guard(lock_);
    return received_;
}

std::string TLSStandInServer::answer(unsigned status, const std::string& body, const std::string& headers) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void TLSStandInServer::accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error) return;
        auto stream = std::make_shared<Stream>(std::move(socket), context_);
        stream->async_handshake(ssl::stream_base::server, [this, stream](beast::error_code error) {
            if (error) return;
            auto buffer = std::make_shared<beast::flat_buffer>();
            auto request = std::make_shared<Request>();
            http::async_read(*stream, *buffer, *request, [this, stream, buffer, request](beast::error_code error, size_t) {
                if (error) return;
                {
                    std::lock_guard guard(lock_);
                    received_.push_back(*request);
                    open_.push_back(stream);
                }
                std::string text = reply_(*request);
                if (text.empty()) return;
                auto bytes = std::make_shared<std::string>(std::move(text));
                asio::async_write(*stream, asio::buffer(*bytes), [stream, bytes](beast::error_code, size_t) {});
            });
        });
        accept();
    });
}

}  // namespace vazadar::testing
