#include "VazadarPlatform/Net/SecureWebSocket.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

struct SecureWebSocket::State {
    State(asio::io_context& io, std::shared_ptr<ssl::context> context) : context(std::move(context)), stream(io, *this->context) {}

    std::shared_ptr<ssl::context> context;
    // Asio's TLS stream: Beast's own wrapper makes clang find two teardowns for it.
    websocket::stream<ssl::stream<beast::tcp_stream>> stream;
    std::optional<tcp::resolver> resolver;
    beast::flat_buffer buffer;
    std::deque<std::pair<std::string, SendCompletion>> outgoing;
    bool writing = false;
    bool closed = false;
    // A close asked for while a write was running: sent once it ends (one write at a time).
    std::optional<websocket::close_reason> pendingClose;
};

namespace {

SecureWebSocket::Failure failureOf(const beast::error_code& error, bool tlsStage) {
    using F = SecureWebSocket::Failure;
    if (error == beast::error::timeout) return F::timedOut;
    if (error == websocket::error::upgrade_declined) return F::upgradeRefused;
    if (error == websocket::error::buffer_overflow || error == websocket::error::message_too_big) return F::tooLarge;
    if (error == websocket::error::closed) return F::closed;
    return tlsStage ? F::tls : F::connection;
}

}  // namespace

SecureWebSocket::SecureWebSocket(std::unique_ptr<State> state) : state_(std::move(state)) {}

SecureWebSocket::~SecureWebSocket() = default;

void SecureWebSocket::connect(asio::io_context& io, const Options& options, Request request, ConnectCompletion completion) {
    auto target = TLSTarget::parse(request.url, true);
    if (!target) return asio::post(io, [completion] { completion(std::unexpected(Failure::invalidURL)); });
    auto context = verifyingTLSContext(options);
    if (!context) return asio::post(io, [completion] { completion(std::unexpected(Failure::tls)); });
    auto socket = std::make_shared<SecureWebSocket>(std::make_unique<State>(io, context));
    auto& stream = socket->state_->stream;
    if (!requireTLSHost(stream.next_layer().native_handle(), target->host))
        return asio::post(io, [completion] { completion(std::unexpected(Failure::tls)); });
    const auto deadline = std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, request.timeout) * 1000));
    beast::get_lowest_layer(stream).expires_after(deadline);
    stream.read_message_max(request.messageLimit);

    auto handshake = [socket, target = *target, request, completion, deadline](beast::error_code error) {
        auto& stream = socket->state_->stream;
        if (error) return completion(std::unexpected(failureOf(error, false)));
        // Small messages (acks, pings) go out at once rather than behind an unacknowledged one.
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().set_option(tcp::no_delay(true), ignored);
        stream.next_layer().async_handshake(ssl::stream_base::client, [socket, target, request, completion,
                                                                        deadline](beast::error_code error) {
            auto& stream = socket->state_->stream;
            if (error) return completion(std::unexpected(failureOf(error, true)));
            beast::get_lowest_layer(stream).expires_never();
            websocket::stream_base::timeout timeouts{deadline, websocket::stream_base::none(), false};
            stream.set_option(timeouts);
            stream.set_option(websocket::stream_base::decorator([headers = request.headers](websocket::request_type& upgrade) {
                for (const auto& [name, value] : headers) upgrade.set(name, value);
            }));
            stream.async_handshake(target.hostHeader(), target.path, [socket, completion](beast::error_code error) {
                if (error) return completion(std::unexpected(failureOf(error, false)));
                socket->state_->stream.set_option(
                    websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
                completion(socket);
            });
        });
    };
    if (options.connectToLoopbackPort) {
        const std::vector<tcp::endpoint> endpoints{tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), *options.connectToLoopbackPort)};
        beast::get_lowest_layer(stream).async_connect(endpoints, [handshake](beast::error_code error, const tcp::endpoint&) { handshake(error); });
        return;
    }
    auto& resolver = socket->state_->resolver.emplace(io);
    resolver.async_resolve(target->host, target->port, [socket, handshake](beast::error_code error, tcp::resolver::results_type results) {
        if (error) return handshake(error);
        beast::get_lowest_layer(socket->state_->stream).async_connect(results, [handshake](beast::error_code error, const tcp::endpoint&) {
            handshake(error);
        });
    });
}

void SecureWebSocket::send(std::string text, SendCompletion completion) {
    if (state_->closed) {
        asio::post(state_->stream.get_executor(), [completion] {
            if (completion) completion(false);
        });
        return;
    }
    state_->outgoing.emplace_back(std::move(text), std::move(completion));
    if (!state_->writing) writeNext();
}

void SecureWebSocket::writeNext() {
    if (state_->outgoing.empty() || state_->closed) {
        state_->writing = false;
        while (!state_->outgoing.empty()) {
            auto done = std::move(state_->outgoing.front().second);
            state_->outgoing.pop_front();
            if (done) done(false);
        }
        if (state_->pendingClose) {
            auto reason = *std::exchange(state_->pendingClose, std::nullopt);
            auto self = shared_from_this();
            state_->stream.async_close(reason, [self](beast::error_code) {});
        }
        return;
    }
    state_->writing = true;
    state_->stream.text(true);
    auto self = shared_from_this();
    state_->stream.async_write(asio::buffer(state_->outgoing.front().first), [self](beast::error_code error, size_t) {
        auto done = std::move(self->state_->outgoing.front().second);
        self->state_->outgoing.pop_front();
        if (error) self->state_->closed = true;
        if (done) done(!error);
        self->writeNext();
    });
}

void SecureWebSocket::receive(ReceiveCompletion completion) {
    auto self = shared_from_this();
    state_->stream.async_read(state_->buffer, [self, completion](beast::error_code error, size_t) {
        auto& state = *self->state_;
        if (error) {
            state.buffer.clear();
            // A close from either side (a read pending on our own close is aborted), or the
            // peer ending the connection without one.
            const bool ended = state.closed || error == asio::error::eof || error == ssl::error::stream_truncated;
            return completion(std::unexpected(ended ? Failure::closed : failureOf(error, false)));
        }
        std::string message = beast::buffers_to_string(state.buffer.data());
        state.buffer.consume(state.buffer.size());
        if (!state.stream.got_text()) message = unicode::sanitizeUTF8(message);
        completion(std::move(message));
    });
}

void SecureWebSocket::close(uint16_t code, std::string reason) {
    if (state_->closed) return;
    state_->closed = true;
    websocket::close_reason closeReason(static_cast<websocket::close_code>(code), reason);
    if (state_->writing) {
        state_->pendingClose = closeReason;
        return;
    }
    auto self = shared_from_this();
    state_->stream.async_close(closeReason, [self](beast::error_code) {});
}

}  // namespace vazadar
