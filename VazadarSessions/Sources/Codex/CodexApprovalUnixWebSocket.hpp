#pragma once
// The client side of a WebSocket (RFC 6455) spoken over the pipes of `codex app-server proxy`:
// the upgrade request, the check of the server's answer, server frames decoded into events and
// client frames encoded. No I/O; one value per connection, used on the approval source's queue.
// Text messages, pings, pongs and a close only; every buffer is bounded.
#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vazadar {

class CodexApprovalUnixWebSocket {
public:
    struct Event {
        enum class Kind { message, ping, opened, closed };
        Kind kind = Kind::message;
        std::string payload;

        bool operator==(const Event&) const = default;
        static Event message(std::string bytes) { return {Kind::message, std::move(bytes)}; }
        static Event ping(std::string bytes) { return {Kind::ping, std::move(bytes)}; }
        static Event opened() { return {Kind::opened, {}}; }
        static Event closed() { return {Kind::closed, {}}; }
    };
    enum class Failure { handshake, frame, oversized, invalidText };
    using Mask = std::array<unsigned char, 4>;

    static constexpr size_t maxHandshakeBytes = 16384;
    static constexpr size_t maxPayloadBytes = 4194304;
    static constexpr size_t maxBufferedBytes = maxPayloadBytes + 16384;
    static constexpr unsigned char textOpcode = 1;
    static constexpr unsigned char pongOpcode = 10;

    // `key`: the base64 form of 16 random bytes, sent as Sec-WebSocket-Key.
    explicit CodexApprovalUnixWebSocket(std::string key);

    std::string handshakeRequest() const;
    // The events the chunk completes, in order; a failure is final.
    std::expected<std::vector<Event>, Failure> receive(std::string_view chunk);
    // The upgrade response without its final empty line.
    bool validateHandshake(std::string_view response) const;
    // One final, masked client frame; a payload over 4 MiB is refused with `oversized`.
    static std::expected<std::string, Failure> frame(std::string_view payload, unsigned char opcode, const Mask& mask);
    // A key of 16 fresh random bytes, and a fresh mask.
    static std::string randomKey();
    static Mask randomMask();

    const std::string& key() const { return key_; }
    bool opened() const { return opened_; }
    bool closed() const { return closed_; }
    size_t bufferedBytes() const { return bytes_.size() - head_; }

private:
    std::expected<void, Failure> decodeFrames(std::vector<Event>& events);
    void consume(size_t n);

    std::string bytes_;
    size_t head_ = 0;  // bytes before it are consumed
    bool opened_ = false;
    bool closed_ = false;
    std::optional<std::string> fragmented_;
    std::string key_;
};

}  // namespace vazadar
