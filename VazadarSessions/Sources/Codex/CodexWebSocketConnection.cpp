#include "VazadarSessions/Sources/Codex/CodexWebSocketConnection.hpp"

#include <charconv>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "VazadarPlatform/Net/LoopbackListenerOwner.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct CodexWebSocketConnection::Stream {
    explicit Stream(asio::io_context& context) : socket(context) {}
    websocket::stream<tcp::socket> socket;
    beast::flat_buffer buffer;
};

CodexWebSocketConnection::CodexWebSocketConnection(asio::io_context& context) : stream_(std::make_unique<Stream>(context)) {}

CodexWebSocketConnection::~CodexWebSocketConnection() {
    boost::system::error_code ignored;
    stream_->socket.next_layer().close(ignored);
}

std::shared_ptr<CodexWebSocketConnection> CodexWebSocketConnection::open(asio::io_context& context, const URL& url,
                                                                         Handlers handlers, ListenerOwner listenerOwner) {
    auto parts = URLParts::parse(url.absoluteString);
    if (!parts || !parts->host || !parts->port) return nullptr;
    uint16_t port = 0;
    const auto& text = *parts->port;
    if (std::from_chars(text.data(), text.data() + text.size(), port).ec != std::errc() || port == 0) return nullptr;
    std::string host = *parts->host;
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string address = host == "localhost" ? "127.0.0.1" : host == "[::1]" ? "::1" : host;
    if (address != "127.0.0.1" && address != "::1") return nullptr;
    auto connection = std::shared_ptr<CodexWebSocketConnection>(new CodexWebSocketConnection(context));
    connection->handlers_ = std::move(handlers);
    connection->listenerOwner_ = listenerOwner ? std::move(listenerOwner) : ListenerOwner(loopbackListenerOwner);
    connection->host_ = host + ":" + text;
    connection->address_ = address;
    connection->port_ = port;
    connection->target_ = parts->path.empty() ? "/" : parts->path;
    connection->stream_->socket.read_message_max(maxMessageBytes);
    connection->connect();
    return connection;
}

void CodexWebSocketConnection::connect() {
    tcp::endpoint endpoint(asio::ip::make_address(address_), port_);
    stream_->socket.next_layer().async_connect(endpoint, [weak = weak_from_this()](boost::system::error_code error) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        if (error) return self->fail();
        self->handshake();
    });
}

void CodexWebSocketConnection::handshake() {
    // Only a listener of our own user may hear the decisions.
    auto owner = listenerOwner_(port_);
    if (!owner || *owner != effectiveUserID()) return fail();
    stream_->socket.async_handshake(host_, target_, [weak = weak_from_this()](boost::system::error_code error) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        if (error) return self->fail();
        self->open_ = true;
        self->read();
        self->writeNext();
    });
}

void CodexWebSocketConnection::read() {
    stream_->socket.async_read(stream_->buffer, [weak = weak_from_this()](boost::system::error_code error, size_t) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        if (error) return self->fail();
        std::string message = beast::buffers_to_string(self->stream_->buffer.data());
        self->stream_->buffer.consume(self->stream_->buffer.size());
        if (self->handlers_.onMessage) self->handlers_.onMessage(std::move(message));
        if (!self->ended_) self->read();
    });
}

void CodexWebSocketConnection::send(std::string text, std::function<void()> onWritten) {
    if (ended_) return;
    outgoing_.emplace_back(std::move(text), std::move(onWritten));
    writeNext();
}

void CodexWebSocketConnection::writeNext() {
    if (!open_ || writing_ || outgoing_.empty() || ended_) return;
    writing_ = true;
    stream_->socket.text(true);
    auto message = std::make_shared<std::string>(std::move(outgoing_.front().first));
    stream_->socket.async_write(asio::buffer(*message), [weak = weak_from_this(), message](boost::system::error_code error, size_t) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        self->writing_ = false;
        if (error) return self->fail();
        auto done = std::move(self->outgoing_.front().second);
        self->outgoing_.pop_front();
        if (done) done();
        self->writeNext();
    });
}

void CodexWebSocketConnection::fail() {
    if (ended_) return;
    auto onFailure = std::move(handlers_.onFailure);
    close();
    if (onFailure) onFailure();
}

void CodexWebSocketConnection::close() {
    if (ended_) return;
    ended_ = true;
    handlers_ = {};
    outgoing_.clear();
    boost::system::error_code ignored;
    stream_->socket.next_layer().cancel(ignored);
    stream_->socket.next_layer().close(ignored);
}

}  // namespace vazadar
