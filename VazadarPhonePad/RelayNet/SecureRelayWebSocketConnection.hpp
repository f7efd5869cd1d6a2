#pragma once
// A `SecureWebSocket` as the relay client's connection. Releasing it does not close the socket.
#include <memory>

#include "VazadarPhonePad/RelayNet/RelayWebSocketConnection.hpp"
#include "VazadarPlatform/Net/SecureWebSocket.hpp"

namespace vazadar {

class SecureRelayWebSocketConnection : public RelayWebSocketConnection {
public:
    explicit SecureRelayWebSocketConnection(std::shared_ptr<SecureWebSocket> socket) : socket_(std::move(socket)) {}

    void send(std::string text, std::function<void(bool sent)> completion) override;
    void receive(std::function<void(std::optional<std::string>)> completion) override;
    void close(uint16_t code, std::string reason) override;

private:
    std::shared_ptr<SecureWebSocket> socket_;
};

}  // namespace vazadar
