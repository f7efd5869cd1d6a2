#include "VazadarPhonePad/RelayNet/SecureRelayWebSocketConnection.hpp"

namespace vazadar {

void SecureRelayWebSocketConnection::send(std::string text, std::function<void(bool sent)> completion) {
    socket_->send(std::move(text), std::move(completion));
}

void SecureRelayWebSocketConnection::receive(std::function<void(std::optional<std::string>)> completion) {
    socket_->receive([completion = std::move(completion)](std::expected<std::string, SecureWebSocket::Failure> message) {
        if (!message) return completion(std::nullopt);
        completion(std::move(*message));
    });
}

void SecureRelayWebSocketConnection::close(uint16_t code, std::string reason) { socket_->close(code, std::move(reason)); }

}  // namespace vazadar
