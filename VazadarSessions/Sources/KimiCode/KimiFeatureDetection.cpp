#include "VazadarSessions/Sources/KimiCode/KimiFeatureDetection.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

bool hasMethod(const JSONValue::Object& paths, std::string_view path, std::string_view method) {
    auto found = paths.find(path);
    return found != paths.end() && found->second.member(method) != nullptr;
}

bool declaresWebSocket(const JSONValue& async, const JSONValue::Object& channels) {
    constexpr std::string_view ws = "/api/v1/ws";
    if (channels.contains(ws)) return true;
    for (const auto& [name, channel] : channels) {
        const JSONValue* address = channel.objectValue() ? channel.member("address") : nullptr;
        if (address && address->stringValue() == ws) return true;
    }
    const JSONValue* servers = async.member("servers");
    if (!servers || !servers->objectValue()) return false;
    for (const auto& [name, server] : *servers->objectValue()) {
        const JSONValue* pathname = server.objectValue() ? server.member("pathname") : nullptr;
        if (pathname && pathname->stringValue() == ws) return true;
    }
    return false;
}

}  // namespace

KimiFeatureDetectionResult KimiFeatureDetection::evaluate(std::string_view openAPI, std::string_view asyncAPI) {
    KimiFeatureDetectionResult incompatible{false, true};
    if (openAPI.size() > documentLimit || asyncAPI.size() > documentLimit) return incompatible;
    auto open = JSONValue::decode(openAPI);
    auto async = JSONValue::decode(asyncAPI);
    if (!open || !async || !open->objectValue() || !async->objectValue()) return incompatible;
    const JSONValue* paths = open->member("paths");
    if (!paths || !paths->objectValue()) return incompatible;
    for (const auto& [name, item] : *paths->objectValue())
        if (!item.objectValue()) return incompatible;
    const JSONValue* channels = async->member("channels");
    if (!channels || !channels->objectValue()) return incompatible;
    const auto& p = *paths->objectValue();
    if (!hasMethod(p, "/api/v1/sessions", "get") || !hasMethod(p, "/api/v1/sessions/{session_id}/snapshot", "get") ||
        !hasMethod(p, "/api/v1/sessions/{session_id}/interactions/{interaction_id}", "post"))
        return incompatible;
    if (!declaresWebSocket(*async, *channels->objectValue())) return incompatible;
    return {true, true};
}

}  // namespace vazadar
