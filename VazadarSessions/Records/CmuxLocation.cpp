#include "VazadarSessions/Records/CmuxLocation.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"

namespace vazadar {

namespace {

std::optional<std::string> uuidMember(const JSONValue& object, std::string_view key) {
    auto text = payload::string(object, key);
    if (!text) return std::nullopt;
    JSON json = *text;
    return validUUIDString(&json);
}

}  // namespace

CmuxLocation CmuxLocation::fromHookPayload(const JSONValue& payload) {
    CmuxLocation location;
    if (const JSONValue* cmux = payload::object(payload, "vazadar_cmux")) {
        location.workspaceID = uuidMember(*cmux, "workspace");
        location.panelID = uuidMember(*cmux, "panel");
    }
    return location;
}

}  // namespace vazadar
