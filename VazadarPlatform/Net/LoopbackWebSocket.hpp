#pragma once
// A WebSocket client to a server on 127.0.0.1 for short request-and-reply talks: every step
// runs on the caller's thread within a deadline (monotonic seconds) and stops early when the
// caller's cancellation check says so. Messages are bounded by `messageLimit`.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace vazadar {

class LoopbackWebSocket {
public:
    enum class Failure { connection, timedOut, cancelled, tooLarge };
    using Cancelled = std::function<bool()>;

    static std::expected<std::unique_ptr<LoopbackWebSocket>, Failure> connect(uint16_t port, const std::string& target,
                                                                            size_t messageLimit, double deadline,
                                                                            Cancelled cancelled);
    ~LoopbackWebSocket();

    std::expected<void, Failure> sendText(const std::string& text, double deadline);
    // The next message's bytes, text or binary.
    std::expected<std::string, Failure> receive(double deadline);
    // Sends a close frame with `code` (waiting at most 0.1 s) and closes the socket.
    void close(uint16_t code);

    struct State;

private:
    explicit LoopbackWebSocket(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vazadar
