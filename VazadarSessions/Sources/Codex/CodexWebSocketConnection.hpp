#pragma once
// The approval source's client of a loopback ws:// app-server: Beast over TCP on the source's
// io_context. Before the upgrade it makes sure the port's listener runs under our own uid, so
// another local user cannot pose as the app-server. Messages sent before the upgrade completes
// wait for it. Used only on the context's thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

class CodexWebSocketConnection : public std::enable_shared_from_this<CodexWebSocketConnection> {
public:
    struct Handlers {
        // One whole message (text or data).
        std::function<void(std::string)> onMessage;
        // The connection failed or ended; called once, and nothing after it.
        std::function<void()> onFailure;
    };
    // Who listens on a loopback port; nothing when unknown. Tests stand in for /proc.
    using ListenerOwner = std::function<std::optional<uint32_t>(uint16_t port)>;

    static constexpr size_t maxMessageBytes = 1048576;

    // Connects to an allowed ws:// URL; nothing when it names no loopback address and port.
    static std::shared_ptr<CodexWebSocketConnection> open(boost::asio::io_context& context, const URL& url,
                                                          Handlers handlers, ListenerOwner listenerOwner = {});
    ~CodexWebSocketConnection();

    // Sends one text message; `onWritten` runs once it is written.
    void send(std::string text, std::function<void()> onWritten);
    // Ends the connection; no handler runs afterwards.
    void close();

    struct Stream;

private:
    explicit CodexWebSocketConnection(boost::asio::io_context& context);
    void connect();
    void handshake();
    void read();
    void writeNext();
    void fail();

    std::unique_ptr<Stream> stream_;
    Handlers handlers_;
    ListenerOwner listenerOwner_;
    std::string host_;
    std::string address_;
    uint16_t port_ = 0;
    std::string target_;
    bool open_ = false;
    bool ended_ = false;
    bool writing_ = false;
    std::deque<std::pair<std::string, std::function<void()>>> outgoing_;
};

}  // namespace vazadar
