#include "VazadarPhonePad/RelayNet/RelayOutboundMessages.hpp"

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar::RelayOutboundMessages {

namespace {

std::optional<std::string> written(const JSON& object) {
    auto text = RelayCoding::jsonString(object);
    return text ? std::optional(std::move(*text)) : std::nullopt;
}

}  // namespace

std::optional<std::string> resume(const JSON& cursors) { return written(JSON{{"resume", cursors}}); }

std::optional<std::string> hostRegister(std::string_view macId, const std::optional<std::pair<std::string, std::string>>& info) {
    if (!info) return std::nullopt;
    const std::string fingerprint = unicode::lowercased(unicode::trimWhitespaceAndNewlines(info->first));
    if (fingerprint.size() != 64) return std::nullopt;
    std::string name(unicode::trimWhitespaceAndNewlines(info->second));
    if (name.empty()) name = "Computer";
    return written(JSON{{"type", "host_register"}, {"macId", std::string(macId)}, {"fingerprint", fingerprint}, {"name", name}});
}

std::optional<std::string> ack(std::string_view routeText, int64_t seq) {
    return written(JSON{{"type", "ack"}, {"route", std::string(routeText)}, {"seq", seq}});
}

std::optional<std::string> tunnelData(std::string_view tunnelId, uint64_t seq, std::string_view ct) {
    return written(JSON{{"type", "tunnel_data"}, {"tunnelId", std::string(tunnelId)}, {"seq", seq}, {"ct", std::string(ct)}});
}

std::optional<std::string> tunnelClose(std::string_view tunnelId, const std::optional<std::string>& reason) {
    JSON object{{"type", "tunnel_close"}, {"tunnelId", std::string(tunnelId)}};
    if (reason && !reason->empty()) object["reason"] = *reason;
    return written(object);
}

}  // namespace vazadar::RelayOutboundMessages
