#include "VazadarPhonePad/RelayNet/SecureRelayWebSocketFactory.hpp"

#include "VazadarPhonePad/RelayNet/SecureRelayWebSocketConnection.hpp"

namespace vazadar {

namespace {

std::string describe(SecureWebSocket::Failure failure) {
    switch (failure) {
        case SecureWebSocket::Failure::invalidURL: return "invalid url";
        case SecureWebSocket::Failure::connection: return "connection failed";
        case SecureWebSocket::Failure::tls: return "tls failed";
        case SecureWebSocket::Failure::upgradeRefused: return "upgrade refused";
        case SecureWebSocket::Failure::timedOut: return "timed out";
        case SecureWebSocket::Failure::closed: return "closed";
        case SecureWebSocket::Failure::tooLarge: return "message too large";
    }
    return "failed";
}

}  // namespace

void SecureRelayWebSocketFactory::connect(boost::asio::io_context& io, std::string url, RelayHTTPHeaders headers,
                                          Completion completion) {
    SecureWebSocket::Request request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = connectTimeout;
    SecureWebSocket::connect(io, options_, std::move(request),
                             [completion = std::move(completion)](std::expected<std::shared_ptr<SecureWebSocket>, SecureWebSocket::Failure> socket) {
                                 if (!socket) return completion(std::unexpected(describe(socket.error())));
                                 completion(std::make_shared<SecureRelayWebSocketConnection>(std::move(*socket)));
                             });
}

}  // namespace vazadar
