#include "VazadarSessions/Sources/KimiCode/KimiWSInteractionFrame.hpp"

#include "VazadarSessions/Sources/KimiCode/KimiJSONFields.hpp"

namespace vazadar {

std::optional<KimiWSInteractionFrame> KimiWSInteractionFrame::decode(std::string_view bytes) {
    if (bytes.size() > messageLimit) return std::nullopt;
    auto object = JSONValue::decode(bytes);
    if (!object || !object->objectValue()) return std::nullopt;
    auto type = kimi_json::string(*object, "type");
    if (!type) return std::nullopt;
    KimiWSInteractionFrame frame;
    frame.type = *type;
    frame.sessionID = kimi_json::string(*object, "session_id");
    frame.agentID = kimi_json::string(*object, "agent_id");
    frame.interactionID = kimi_json::string(*object, "interaction_id");
    frame.toolCallID = kimi_json::string(*object, "tool_call_id");
    if (auto status = kimi_json::string(*object, "status")) {
        if (*status == "pending") frame.status = Status::pending;
        else if (*status == "ended") frame.status = Status::ended;
    }
    if (auto kind = kimi_json::string(*object, "kind")) {
        if (*kind == "approval") frame.kind = Kind::approval;
        else if (*kind == "question") frame.kind = Kind::question;
    }
    if (auto outcome = kimi_json::string(*object, "outcome")) {
        if (*outcome == "approved") frame.outcome = Outcome::approved;
        else if (*outcome == "rejected") frame.outcome = Outcome::rejected;
        else if (*outcome == "cancelled") frame.outcome = Outcome::cancelled;
        else if (*outcome == "answered") frame.outcome = Outcome::answered;
        else if (*outcome == "dismissed") frame.outcome = Outcome::dismissed;
    }
    return frame;
}

}  // namespace vazadar
