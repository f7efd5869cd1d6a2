#include "VazadarPlatform/Net/HTTPSClient.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>


namespace vazadar {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;


std::expected<HTTPSClient::Response, HTTPSClient::Failure> HTTPSClient::fetch(const Request& request) const {
    const auto target = TLSTarget::parse(request.url, false);
    if (!target) return std::unexpected(Failure::invalidURL);
    const auto context = verifyingTLSContext(options_);
    if (!context) return std::unexpected(Failure::tls);

    asio::io_context io;
    beast::ssl_stream<beast::tcp_stream> stream(io, *context);
    if (!requireTLSHost(stream.native_handle(), target->host)) return std::unexpected(Failure::tls);

    http::request<http::string_body> message;
    message.method_string(request.method);
    message.target(target->path);
    message.version(11);
    message.set(http::field::host, target->hostHeader());
    for (const auto& [name, value] : request.headers) message.set(name, value);
    if (request.body) {
        message.body() = *request.body;
        message.prepare_payload();
    }
    http::response_parser<http::string_body> parser;
    parser.body_limit(request.bodyLimit);
    parser.header_limit(64 * 1024);
    beast::flat_buffer buffer;

    std::optional<Failure> failure;
    bool tlsStage = false;
    auto fail = [&](const beast::error_code& error) {
        if (error == beast::error::timeout) failure = Failure::timedOut;
        else if (error == asio::error::network_unreachable || error == asio::error::host_unreachable) failure = Failure::offline;
        else if (error == http::error::body_limit) failure = Failure::tooLarge;
        else if (tlsStage) failure = Failure::tls;
        else failure = Failure::connection;
    };
    beast::get_lowest_layer(stream).expires_after(
        std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, request.timeout) * 1000)));

    auto onRead = [&](beast::error_code error, size_t) {
        if (error) return fail(error);
    };
    auto onWrite = [&](beast::error_code error, size_t) {
        if (error) return fail(error);
        http::async_read(stream, buffer, parser, onRead);
    };
    auto onHandshake = [&](beast::error_code error) {
        if (error) return fail(error);
        tlsStage = false;
        http::async_write(stream, message, onWrite);
    };
    auto onConnect = [&](beast::error_code error, const tcp::endpoint&) {
        if (error) return fail(error);
        tlsStage = true;
        stream.async_handshake(ssl::stream_base::client, onHandshake);
    };
    if (options_.connectToLoopbackPort) {
        const std::vector<tcp::endpoint> endpoints{tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), *options_.connectToLoopbackPort)};
        beast::get_lowest_layer(stream).async_connect(endpoints, onConnect);
    } else {
        tcp::resolver resolver(io);
        beast::error_code error;
        auto endpoints = resolver.resolve(target->host, target->port, error);
        if (error) return std::unexpected(Failure::offline);
        beast::get_lowest_layer(stream).async_connect(endpoints, onConnect);
    }
    io.run();
    if (failure) return std::unexpected(*failure);
    if (!parser.is_done()) return std::unexpected(Failure::malformed);

    auto response = parser.release();
    Response out{response.result_int(), {}, std::move(response.body())};
    for (const auto& field : response) out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    return out;
}

}  // namespace vazadar
