#include "VazadarPlatform/Net/HTTPSClient.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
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

namespace {

// One exchange; every step and the completion run on the io_context's thread.
struct HTTPSCall final : HTTPSClient::Exchange, std::enable_shared_from_this<HTTPSCall> {
    using Failure = HTTPSClient::Failure;

    HTTPSCall(asio::io_context& io, std::shared_ptr<ssl::context> context, TLSTarget target, HTTPSClient::Request request,
              HTTPSClient::Completion completion)
        : io(io), context(std::move(context)), stream(io, *this->context), resolver(io), deadline(io),
          target(std::move(target)), request(std::move(request)), completion(std::move(completion)) {}

    asio::io_context& io;
    std::shared_ptr<ssl::context> context;
    beast::ssl_stream<beast::tcp_stream> stream;
    tcp::resolver resolver;
    asio::steady_timer deadline;
    TLSTarget target;
    HTTPSClient::Request request;
    HTTPSClient::Completion completion;
    http::request<http::string_body> message;
    std::optional<http::response_parser<http::string_body>> parser;
    beast::flat_buffer buffer;
    std::optional<Failure> stopReason;
    bool tlsStage = false;
    bool finished = false;

    void finish(HTTPSClient::Result result) {
        if (finished) return;
        finished = true;
        deadline.cancel();
        resolver.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).close();
        auto done = std::move(completion);
        done(std::move(result));
    }

    void fail(const beast::error_code& error) {
        if (stopReason) return finish(std::unexpected(*stopReason));
        if (error == http::error::body_limit) return finish(std::unexpected(Failure::tooLarge));
        if (error == asio::error::network_unreachable || error == asio::error::host_unreachable)
            return finish(std::unexpected(Failure::offline));
        finish(std::unexpected(tlsStage ? Failure::tls : Failure::connection));
    }

    // Ends the exchange from outside its steps: the pending step completes with an error and
    // reports `reason`.
    void stop(Failure reason) {
        if (finished || stopReason) return;
        stopReason = reason;
        resolver.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().cancel(ignored);
        beast::get_lowest_layer(stream).close();
    }

    void cancel() override {
        asio::post(io, [self = shared_from_this()] { self->stop(Failure::cancelled); });
    }

    void begin(std::optional<uint16_t> loopbackPort) {
        if (!requireTLSHost(stream.native_handle(), target.host)) return finish(std::unexpected(Failure::tls));
        message.method_string(request.method);
        message.target(target.path);
        message.version(11);
        message.set(http::field::host, target.hostHeader());
        for (const auto& [name, value] : request.headers) message.set(name, value);
        if (request.body) {
            message.body() = *request.body;
            message.prepare_payload();
        }
        parser.emplace();
        parser->body_limit(request.bodyLimit);
        parser->header_limit(64 * 1024);

        auto self = shared_from_this();
        deadline.expires_after(std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, request.timeout) * 1000)));
        deadline.async_wait([self](beast::error_code error) {
            if (!error) self->stop(Failure::timedOut);
        });
        if (loopbackPort) {
            const std::vector<tcp::endpoint> endpoints{tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), *loopbackPort)};
            return connect(endpoints);
        }
        resolver.async_resolve(target.host, target.port, [self](beast::error_code error, tcp::resolver::results_type endpoints) {
            if (error) return self->stopReason ? self->fail(error) : self->finish(std::unexpected(Failure::offline));
            self->connect(endpoints);
        });
    }

    template <class Endpoints>
    void connect(const Endpoints& endpoints) {
        auto self = shared_from_this();
        beast::get_lowest_layer(stream).async_connect(endpoints, [self](beast::error_code error, const tcp::endpoint&) {
            if (error) return self->fail(error);
            // The request's header and body go out as separate TLS records.
            beast::error_code ignored;
            beast::get_lowest_layer(self->stream).socket().set_option(tcp::no_delay(true), ignored);
            self->tlsStage = true;
            self->stream.async_handshake(ssl::stream_base::client, [self](beast::error_code error) {
                if (error) return self->fail(error);
                self->tlsStage = false;
                http::async_write(self->stream, self->message, [self](beast::error_code error, size_t) {
                    if (error) return self->fail(error);
                    http::async_read(self->stream, self->buffer, *self->parser, [self](beast::error_code error, size_t) {
                        if (error) return self->fail(error);
                        self->received();
                    });
                });
            });
        });
    }

    void received() {
        if (stopReason) return finish(std::unexpected(*stopReason));
        auto response = parser->release();
        HTTPSClient::Response out{response.result_int(), {}, std::move(response.body())};
        for (const auto& field : response) out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        finish(std::move(out));
    }
};

}  // namespace

HTTPSClient::HTTPSClient(Options options) : options_(std::move(options)), context_(verifyingTLSContext(options_)) {}

std::shared_ptr<HTTPSClient::Exchange> HTTPSClient::start(asio::io_context& io, Request request, Completion completion) const {
    auto target = TLSTarget::parse(request.url, false);
    if (!target || !context_) {
        const Failure failure = target ? Failure::tls : Failure::invalidURL;
        // Still reported on the io_context's thread.
        struct Done final : Exchange {
            void cancel() override {}
        };
        asio::post(io, [completion = std::move(completion), failure] { completion(std::unexpected(failure)); });
        return std::make_shared<Done>();
    }
    auto call = std::make_shared<HTTPSCall>(io, context_, std::move(*target), std::move(request), std::move(completion));
    asio::post(io, [call, port = options_.connectToLoopbackPort] { call->begin(port); });
    return call;
}

HTTPSClient::Result HTTPSClient::fetch(const Request& request) const {
    asio::io_context io;
    std::optional<Result> outcome;
    start(io, request, [&outcome](Result result) { outcome = std::move(result); });
    io.run();
    if (!outcome) return std::unexpected(Failure::timedOut);
    return std::move(*outcome);
}

}  // namespace vazadar
