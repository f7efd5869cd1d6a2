#pragma once
// One open WebSocket of the relay client. Members are called, and completions run, on the
// thread of the io_context the socket was opened on. Sends leave in the order given.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vazadar {

class RelayWebSocketConnection {
public:
    virtual ~RelayWebSocketConnection() = default;
    // Sends one text message; the completion runs once it has left (false when it could not).
    virtual void send(std::string text, std::function<void(bool sent)> completion) = 0;
    // The next message as text; nothing once receiving fails (a closed socket).
    virtual void receive(std::function<void(std::optional<std::string>)> completion) = 0;
    virtual void close(uint16_t code, std::string reason) = 0;
};

}  // namespace vazadar
