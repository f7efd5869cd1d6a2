#include "tests/support/TelemetryStandIn.hpp"

#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <strings.h>

namespace vazadar {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

std::string TelemetryStandIn::Received::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return {};
}

TelemetryStandIn::TelemetryStandIn() : acceptor_(context_, tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

TelemetryStandIn::TelemetryStandIn(const testing::TestCertificateAuthority::Leaf& leaf)
    : acceptor_(context_, tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), 0)),
      tls_(std::make_unique<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server)) {
    tls_->use_certificate_chain(boost::asio::buffer(leaf.certificatePEM));
    tls_->use_private_key(boost::asio::buffer(leaf.privateKeyPEM), boost::asio::ssl::context::pem);
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

TelemetryStandIn::~TelemetryStandIn() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        open_ = true;
    }
    released_.notify_all();
    boost::system::error_code ignored;
    // Wake the accept with a connection of our own.
    tcp::socket waker(context_);
    waker.connect(tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port_), ignored);
    thread_.join();
}

std::string TelemetryStandIn::url(std::string_view path) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

void TelemetryStandIn::script(Reply reply) {
    std::lock_guard guard(lock_);
    replies_.push_back(std::move(reply));
}

void TelemetryStandIn::release() {
    {
        std::lock_guard guard(lock_);
        open_ = true;
    }
    released_.notify_all();
}

std::vector<TelemetryStandIn::Received> TelemetryStandIn::received() {
    std::lock_guard guard(lock_);
    return received_;
}

size_t TelemetryStandIn::count() {
    std::lock_guard guard(lock_);
    return received_.size();
}

void TelemetryStandIn::serve() {
    for (;;) {
        tcp::socket socket(context_);
        boost::system::error_code error;
        acceptor_.accept(socket, error);
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
        }
        if (error) continue;
        socket.set_option(tcp::no_delay(true), error);
        if (!tls_) {
            answer(socket);
        } else {
            boost::asio::ssl::stream<tcp::socket&> stream(socket, *tls_);
            stream.handshake(boost::asio::ssl::stream_base::server, error);
            if (!error) answer(stream);
        }
        socket.shutdown(tcp::socket::shutdown_both, error);
        std::lock_guard guard(lock_);
        if (stopping_) return;
    }
}

template <class Stream>
void TelemetryStandIn::answer(Stream& stream) {
    boost::system::error_code error;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(stream, buffer, request, error);
    if (error) return;
    Reply reply;
    {
        std::unique_lock guard(lock_);
        Received received{std::string(request.method_string()), std::string(request.target()), {}, request.body()};
        for (const auto& field : request)
            received.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        received_.push_back(std::move(received));
        if (!replies_.empty()) {
            reply = std::move(replies_.front());
            replies_.pop_front();
        }
        if (reply.held) released_.wait(guard, [&] { return open_; });
        if (stopping_) return;
    }
    http::response<http::string_body> response(static_cast<http::status>(reply.status), 11);
    for (const auto& [name, value] : reply.headers) response.set(name, value);
    response.body() = reply.body;
    response.prepare_payload();
    response.keep_alive(false);
    http::write(stream, response, error);
}

}  // namespace vazadar
