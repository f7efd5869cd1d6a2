#include "VazadarPhonePad/RelayNet/AwayRelayInboundFrame.hpp"

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

std::optional<AwayRelayInboundFrame> AwayRelayInboundFrame::fromJSON(const JSON& object) {
    if (!object.is_object()) return std::nullopt;
    auto member = [&](const char* key) -> const JSON* {
        auto found = object.find(key);
        return found == object.end() ? nullptr : &*found;
    };
    auto id16 = [&](const char* key) -> std::optional<std::string> {
        const JSON* value = member(key);
        if (!value || !value->is_string()) return std::nullopt;
        auto bytes = RelayCoding::base64URLDecode(value->get<std::string>());
        if (!bytes || bytes->size() != 16) return std::nullopt;
        return bytes;
    };
    const auto seq = RelayCoding::int64Value(member("seq"));
    if (!seq) return std::nullopt;
    auto routeId = id16("route");
    auto eid = id16("eid");
    if (!routeId || !eid) return std::nullopt;
    const JSON* envelope = member("envelope");
    if (!envelope || !envelope->is_object()) return std::nullopt;
    auto parsed = RelayWireEnvelope::fromJSON(*envelope);
    if (!parsed) return std::nullopt;
    return AwayRelayInboundFrame{*seq, std::move(*routeId), std::move(*eid), std::move(*parsed),
                                 RelayCoding::boolValue(member("replay")).value_or(false)};
}

}  // namespace vazadar
