#include "VazadarPhonePad/RelayNet/RelayInboundMessage.hpp"

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

using M = RelayInboundMessage;

const JSON* member(const JSON& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const JSON& object, const char* key) {
    const JSON* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A required field: a string that is not empty.
std::optional<std::string> filled(const JSON& object, const char* key) {
    auto value = text(object, key);
    return value && !value->empty() ? value : std::nullopt;
}

M::Event eventOf(const std::string& type, const JSON& object) {
    if (type == "hello") return M::Hello{};
    if (type == "env") {
        if (auto frame = AwayRelayInboundFrame::fromJSON(object)) return M::Env{std::move(*frame)};
        return M::Other{};
    }
    const auto tunnelId = filled(object, "tunnelId");
    if (!tunnelId) return M::Other{};
    if (type == "tunnel_open") {
        auto phoneId = filled(object, "phoneId");
        auto macId = filled(object, "macId");
        if (!phoneId || !macId) return M::Other{};
        auto key = text(object, "phoneEdPub");
        return M::TunnelOpen{*tunnelId, std::move(*phoneId), key ? base64Decode(*key) : std::nullopt, std::move(*macId)};
    }
    if (type == "tunnel_init") {
        auto ep = filled(object, "ep"), nonce = filled(object, "nonce"), sig = filled(object, "sig");
        if (!ep || !nonce || !sig) return M::Other{};
        return M::TunnelInit{*tunnelId, std::move(*ep), std::move(*nonce), std::move(*sig)};
    }
    if (type == "tunnel_data") {
        const auto seq = RelayCoding::int64Value(member(object, "seq"));
        auto ct = text(object, "ct");
        if (!ct) ct = text(object, "data");
        if (!seq || *seq <= 0 || !ct || ct->empty()) return M::Other{};
        return M::TunnelData{*tunnelId, static_cast<uint64_t>(*seq), std::move(*ct)};
    }
    if (type == "tunnel_close") return M::TunnelClose{*tunnelId, text(object, "reason")};
    return M::Other{};
}

}  // namespace

RelayInboundMessage RelayInboundMessage::parse(std::string_view message) {
    if (message == "pong") return {true, Other{}};
    auto tree = parseJSON(message);
    if (!tree || !tree->is_object()) return {};
    auto type = text(*tree, "type");
    if (!type) return {};
    return {true, eventOf(*type, *tree)};
}

}  // namespace vazadar
