#include "VazadarContracts/Session/HookEndpoint.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const HookEndpoint& e) {
    if (const auto* socket = e.asUnixSocket()) {
        return JSONObjectOut().put("unixSocket", JSONObjectOut().put("path", socket->path).take()).take();
    }
    return JSONObjectOut().put("tcp", JSONObjectOut().put("port", e.asTCP()->port).take()).take();
}

DecodeResult<HookEndpoint> fromJSON(const JSONIn& in, JSONTag<HookEndpoint>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Dictionary<String, Any>"));
    bool hasSocket = in.contains("unixSocket");
    bool hasTCP = in.contains("tcp");
    if (hasSocket == hasTCP) {
        return std::unexpected(in.error(DecodeError::Kind::typeMismatch, "Invalid number of keys found, expected one."));
    }
    if (hasSocket) {
        auto payload = in.member("unixSocket");
        if (!payload) return std::unexpected(payload.error());
        auto path = payload->decode<std::string>("path");
        if (!path) return std::unexpected(path.error());
        return HookEndpoint::unixSocket(std::move(*path));
    }
    auto payload = in.member("tcp");
    if (!payload) return std::unexpected(payload.error());
    auto port = payload->decode<uint16_t>("port");
    if (!port) return std::unexpected(port.error());
    return HookEndpoint::tcp(*port);
}

}  // namespace vazadar
