#pragma once
// Opens the relay client's WebSocket with its signed headers on the upgrade request. The
// completion runs once, on the thread running `io`, with the socket or, when it could not be
// opened (a refused upgrade included), a short description of why.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

#include "VazadarPhonePad/RelayNet/RelayReplies.hpp"
#include "VazadarPhonePad/RelayNet/RelayWebSocketConnection.hpp"

namespace vazadar {

class RelayWebSocketFactory {
public:
    using Completion = std::function<void(std::expected<std::shared_ptr<RelayWebSocketConnection>, std::string>)>;

    virtual ~RelayWebSocketFactory() = default;
    virtual void connect(boost::asio::io_context& io, std::string url, RelayHTTPHeaders headers, Completion completion) = 0;
};

}  // namespace vazadar
