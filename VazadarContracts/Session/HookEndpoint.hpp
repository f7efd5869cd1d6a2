#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// Where the hook server listens: a Unix-domain socket path or a loopback TCP port.
struct HookEndpoint {
    struct UnixSocket {
        std::string path;
        bool operator==(const UnixSocket&) const = default;
    };
    struct TCP {
        uint16_t port;
        bool operator==(const TCP&) const = default;
    };
    // Cases in declared order.
    std::variant<UnixSocket, TCP> value;

    static HookEndpoint unixSocket(std::string path) { return HookEndpoint{UnixSocket{std::move(path)}}; }
    static HookEndpoint tcp(uint16_t port) { return HookEndpoint{TCP{port}}; }

    const UnixSocket* asUnixSocket() const { return std::get_if<UnixSocket>(&value); }
    const TCP* asTCP() const { return std::get_if<TCP>(&value); }

    bool operator==(const HookEndpoint&) const = default;
};

inline void hashInto(Hasher& h, const HookEndpoint& e) {
    h.combineWord(e.value.index());
    if (const auto* socket = e.asUnixSocket()) h.combine(socket->path);
    if (const auto* tcp = e.asTCP()) h.combine(tcp->port);
}

// {"unixSocket":{"path":...}} or {"tcp":{"port":...}}.
JSON toJSON(const HookEndpoint& e);
DecodeResult<HookEndpoint> fromJSON(const JSONIn& in, JSONTag<HookEndpoint>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::HookEndpoint);
