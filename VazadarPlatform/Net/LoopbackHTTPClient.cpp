#include "VazadarPlatform/Net/LoopbackHTTPClient.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct LoopbackHTTPClient::Call : std::enable_shared_from_this<LoopbackHTTPClient::Call> {
    Call(asio::io_context& io, Request request, Completion completion)
        : stream(io), request(std::move(request)), completion(std::move(completion)) {}

    beast::tcp_stream stream;
    Request request;
    Completion completion;
    http::request<http::string_body> message;
    beast::flat_buffer buffer;
    std::optional<http::response_parser<http::string_body>> parser;
    bool cancelled = false;
    bool finished = false;
    std::function<void()> onFinish;

    void finish(Result result) {
        if (finished) return;
        finished = true;
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.close();
        if (onFinish) onFinish();
        auto done = std::move(completion);
        done(std::move(result));
    }

    Failure failureOf(const beast::error_code& error) const {
        if (cancelled) return Failure::cancelled;
        if (error == beast::error::timeout) return Failure::timedOut;
        if (error == http::error::body_limit) return Failure::tooLarge;
        return Failure::connection;
    }

    void start() {
        message.method_string(request.method);
        message.target(request.target);
        message.version(11);
        message.set(http::field::host, "127.0.0.1:" + std::to_string(request.port));
        for (const auto& [name, value] : request.headers) message.set(name, value);
        if (request.method != "GET" || !request.body.empty()) {
            message.body() = request.body;
            message.prepare_payload();
        }
        parser.emplace();
        parser->body_limit(request.bodyLimit);
        parser->header_limit(64 * 1024);
        auto millis = std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, request.timeout) * 1000));
        stream.expires_after(millis);
        auto self = shared_from_this();
        tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), request.port);
        stream.async_connect(endpoint, [self](beast::error_code error) {
            if (error) return self->finish(std::unexpected(self->failureOf(error)));
            http::async_write(self->stream, self->message, [self](beast::error_code error, size_t) {
                if (error) return self->finish(std::unexpected(self->failureOf(error)));
                http::async_read(self->stream, self->buffer, *self->parser, [self](beast::error_code error, size_t) {
                    if (error) return self->finish(std::unexpected(self->failureOf(error)));
                    auto response = self->parser->release();
                    Response out{response.result_int(), std::move(response.body()), {}};
                    for (const auto& field : response)
                        out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
                    self->finish(std::move(out));
                });
            });
        });
    }

    void cancel() {
        cancelled = true;
        beast::error_code ignored;
        stream.socket().cancel(ignored);
        stream.close();
    }
};

LoopbackHTTPClient::LoopbackHTTPClient(std::string label) : queue_(std::make_shared<SerialQueue>(std::move(label))) {}

LoopbackHTTPClient::~LoopbackHTTPClient() {
    cancelAll();
    // Cancelled calls finish on the queue; wait for their completions before it stops.
    for (int round = 0; round < 100; ++round) {
        queue_->sync([] {});
        std::lock_guard guard(lock_);
        if (calls_.empty()) break;
    }
    queue_->stop();
}

void LoopbackHTTPClient::send(Request request, Completion completion) {
    auto call = std::make_shared<Call>(queue_->context(), std::move(request), std::move(completion));
    {
        std::lock_guard guard(lock_);
        calls_.insert(call);
    }
    call->onFinish = [this, weak = std::weak_ptr<Call>(call)] {
        std::lock_guard guard(lock_);
        if (auto strong = weak.lock()) calls_.erase(strong);
    };
    bool queued = queue_->async([call] { call->start(); });
    if (!queued) {
        call->onFinish = nullptr;
        {
            std::lock_guard guard(lock_);
            calls_.erase(call);
        }
        auto done = std::move(call->completion);
        done(std::unexpected(Failure::cancelled));
    }
}

void LoopbackHTTPClient::cancelAll() {
    std::set<std::shared_ptr<Call>> running;
    {
        std::lock_guard guard(lock_);
        running = calls_;
    }
    for (const auto& call : running)
        queue_->async([call] { call->cancel(); });
}

LoopbackHTTPClient::Result LoopbackHTTPClient::fetch(const Request& request) {
    asio::io_context io;
    std::optional<Result> outcome;
    auto call = std::make_shared<Call>(io, request, [&outcome](Result result) { outcome = std::move(result); });
    call->start();
    io.run();
    call->onFinish = nullptr;
    if (!outcome) return std::unexpected(Failure::timedOut);
    return std::move(*outcome);
}

}  // namespace vazadar
