#pragma once
// One text message from the relay's WebSocket, read as the client handles it: "pong" and
// every object with a string "type" make the session live; the known types carry their
// fields; anything malformed is ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "VazadarPhonePad/RelayNet/AwayRelayInboundFrame.hpp"

namespace vazadar {

struct RelayInboundMessage {
    struct Hello {};
    // "resumed", "pong", "error", unknown types, and known types whose fields are wrong.
    struct Other {};
    struct Env {
        AwayRelayInboundFrame frame;
    };
    struct TunnelOpen {
        std::string tunnelId;
        std::string phoneId;
        std::optional<std::string> phoneEdPub;  // decoded bytes
        std::string macId;
    };
    struct TunnelInit {
        std::string tunnelId;
        std::string ep;
        std::string nonce;
        std::string sig;
    };
    struct TunnelData {
        std::string tunnelId;
        uint64_t seq = 0;
        std::string ct;
    };
    struct TunnelClose {
        std::string tunnelId;
        std::optional<std::string> reason;
    };
    using Event = std::variant<Hello, Other, Env, TunnelOpen, TunnelInit, TunnelData, TunnelClose>;

    // Whether the message makes the session live.
    bool live = false;
    Event event = Other{};

    static RelayInboundMessage parse(std::string_view text);
};

}  // namespace vazadar
