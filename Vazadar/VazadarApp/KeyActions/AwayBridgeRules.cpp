#include "Vazadar/VazadarApp/KeyActions/AwayBridgeRules.hpp"

#include <set>

namespace vazadar {

std::string AwayBridgeRules::text(const JSONValue& payload, std::string_view key) {
    const auto* member = payload.member(key);
    if (!member) return "";
    const auto value = member->stringValue();
    return value ? std::string(*value) : std::string();
}

std::string AwayBridgeRules::unavailableRefusal(const JSONValue& payload) {
    JSONValue::Object body;
    body.emplace("requestId", text(payload, "requestId"));
    body.emplace("nonce", text(payload, "nonce"));
    body.emplace("ok", false);
    body.emplace("status", "refused");
    body.emplace("reason", "unavailable");
    return JSONValue(std::move(body)).sortedJSONData().value_or("{}");
}

std::vector<std::string> AwayBridgeRules::phonesToEnrol(const std::vector<EnrolledRelayRoute>& routes,
                                                        const std::set<std::string>& relayCapablePhoneIDs) {
    std::set<std::string> active;
    for (const auto& route : routes)
        if (route.status == EnrolledRelayRoute::Status::active) active.insert(route.phoneId);
    std::vector<std::string> out;
    for (const auto& phone : relayCapablePhoneIDs)
        if (!active.contains(phone)) out.push_back(phone);
    return out;
}

std::optional<JSONValue> AwayBridgeRules::mergedRenderModes(const std::optional<JSONValue>& stored,
                                                            const std::map<std::string, PadRenderMode>& reported) {
    if (reported.empty()) return std::nullopt;
    JSONValue::Object current;
    if (stored && stored->objectValue()) {
        current = *stored->objectValue();
        for (const auto& [phone, value] : current) {
            if (!value.stringValue()) {
                current.clear();
                break;
            }
        }
    }
    JSONValue::Object merged = current;
    for (const auto& [phone, mode] : reported) merged[phone] = JSONValue(std::string(toString(mode)));
    if (merged == current) return std::nullopt;
    return JSONValue(std::move(merged));
}

}  // namespace vazadar
