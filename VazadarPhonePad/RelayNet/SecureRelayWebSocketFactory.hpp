#pragma once
// The relay client's WebSocket over verified TLS (`SecureWebSocket`): 15 s for connect, TLS and
// upgrade together.
#include "VazadarPhonePad/RelayNet/RelayWebSocketFactory.hpp"
#include "VazadarPlatform/Net/SecureWebSocket.hpp"

namespace vazadar {

class SecureRelayWebSocketFactory : public RelayWebSocketFactory {
public:
    static constexpr double connectTimeout = 15;

    explicit SecureRelayWebSocketFactory(SecureWebSocket::Options options = {}) : options_(std::move(options)) {}
    void connect(boost::asio::io_context& io, std::string url, RelayHTTPHeaders headers, Completion completion) override;

private:
    SecureWebSocket::Options options_;
};

}  // namespace vazadar
