#include "VazadarPlatform/Net/LoopbackWebSocket.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct LoopbackWebSocket::State {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> stream{io};
    beast::flat_buffer buffer;
    Cancelled cancelled;
    bool open = false;

    // Runs the io_context until `done` is set, the deadline passes or the caller cancels; an
    // unfinished step closes the socket so its handler runs with an error.
    std::optional<Failure> drive(const bool& done, double deadline) {
        std::optional<Failure> stopped;
        while (!done) {
            if (cancelled && cancelled()) stopped = Failure::cancelled;
            else if (monotonicSeconds() >= deadline) stopped = Failure::timedOut;
            if (stopped) break;
            double slice = std::min(0.05, std::max(0.001, deadline - monotonicSeconds()));
            io.run_for(std::chrono::microseconds(static_cast<int64_t>(slice * 1e6)));
            if (io.stopped() && !done) io.restart();
        }
        if (!stopped) return std::nullopt;
        if (open) {
            // Tell the peer we are going away, then drop the connection whatever it says.
            open = false;
            stream.async_close(websocket::close_code::going_away, [](beast::error_code) {});
            io.restart();
            io.run_for(std::chrono::milliseconds(50));
        }
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().close(ignored);
        io.restart();
        io.run_for(std::chrono::milliseconds(100));
        return stopped;
    }
};

LoopbackWebSocket::LoopbackWebSocket(std::unique_ptr<State> state) : state_(std::move(state)) {}

LoopbackWebSocket::~LoopbackWebSocket() {
    beast::error_code ignored;
    beast::get_lowest_layer(state_->stream).socket().close(ignored);
}

std::expected<std::unique_ptr<LoopbackWebSocket>, LoopbackWebSocket::Failure> LoopbackWebSocket::connect(
    uint16_t port, const std::string& target, size_t messageLimit, double deadline, Cancelled cancelled) {
    auto state = std::make_unique<State>();
    state->cancelled = std::move(cancelled);
    state->stream.read_message_max(messageLimit);
    bool done = false;
    beast::error_code result;
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    auto* s = state.get();
    beast::get_lowest_layer(s->stream).async_connect(endpoint, [s, &done, &result, port, target](beast::error_code error) {
        if (error) {
            result = error;
            done = true;
            return;
        }
        s->stream.async_handshake("127.0.0.1:" + std::to_string(port), target, [&done, &result](beast::error_code error) {
            result = error;
            done = true;
        });
    });
    if (auto stopped = s->drive(done, deadline)) return std::unexpected(*stopped);
    if (result) return std::unexpected(Failure::connection);
    s->open = true;
    return std::unique_ptr<LoopbackWebSocket>(new LoopbackWebSocket(std::move(state)));
}

std::expected<void, LoopbackWebSocket::Failure> LoopbackWebSocket::sendText(const std::string& text, double deadline) {
    if (!state_->open) return std::unexpected(Failure::connection);
    bool done = false;
    beast::error_code result;
    state_->stream.text(true);
    state_->stream.async_write(asio::buffer(text), [&](beast::error_code error, size_t) {
        result = error;
        done = true;
    });
    if (auto stopped = state_->drive(done, deadline)) return std::unexpected(*stopped);
    if (result) return std::unexpected(Failure::connection);
    return {};
}

std::expected<std::string, LoopbackWebSocket::Failure> LoopbackWebSocket::receive(double deadline) {
    if (!state_->open) return std::unexpected(Failure::connection);
    bool done = false;
    beast::error_code result;
    state_->buffer.clear();
    state_->stream.async_read(state_->buffer, [&](beast::error_code error, size_t) {
        result = error;
        done = true;
    });
    if (auto stopped = state_->drive(done, deadline)) return std::unexpected(*stopped);
    if (result == websocket::error::message_too_big) return std::unexpected(Failure::tooLarge);
    if (result) return std::unexpected(Failure::connection);
    return beast::buffers_to_string(state_->buffer.data());
}

void LoopbackWebSocket::close(uint16_t code) {
    if (!state_->open) return;
    state_->open = false;
    bool done = false;
    state_->stream.async_close(websocket::close_reason(code), [&](beast::error_code) { done = true; });
    auto saved = std::move(state_->cancelled);
    state_->drive(done, monotonicSeconds() + 0.1);
    state_->cancelled = std::move(saved);
}

}  // namespace vazadar
