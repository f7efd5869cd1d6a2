#pragma once
// A WebSocket over verified TLS (the HTTPS client's rules: system trust store plus an optional
// extra anchor, SNI and host name checked, "https"/"wss" URLs only), with headers set on the
// upgrade request. Everything runs on one io_context driven by one thread: call every member
// there, and every completion runs there. Sends go out one at a time in the order queued.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "VazadarPlatform/Net/TLSClientSetup.hpp"

namespace vazadar {

class SecureWebSocket : public std::enable_shared_from_this<SecureWebSocket> {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    using Options = TLSClientOptions;

    struct Request {
        // "wss://host[:port]/path" (or "https://").
        std::string url;
        Headers headers;
        // For the TCP connect, TLS and upgrade together.
        double timeout = 10;
        size_t messageLimit = 4 * 1024 * 1024;
    };

    enum class Failure { invalidURL, connection, tls, upgradeRefused, timedOut, closed, tooLarge };

    using ConnectCompletion = std::function<void(std::expected<std::shared_ptr<SecureWebSocket>, Failure>)>;
    using SendCompletion = std::function<void(bool sent)>;
    using ReceiveCompletion = std::function<void(std::expected<std::string, Failure>)>;

    static void connect(boost::asio::io_context& io, const Options& options, Request request, ConnectCompletion completion);

    // Queues a text message; the completion runs once it has left (false when it could not).
    void send(std::string text, SendCompletion completion);
    // The next message. Binary messages are read as UTF-8, bad bytes as U+FFFD. One at a time.
    void receive(ReceiveCompletion completion);
    // Sends a close frame with the code and reason; later sends fail.
    void close(uint16_t code, std::string reason);

    struct State;
    explicit SecureWebSocket(std::unique_ptr<State> state);
    ~SecureWebSocket();

private:
    void writeNext();

    std::unique_ptr<State> state_;
};

}  // namespace vazadar
