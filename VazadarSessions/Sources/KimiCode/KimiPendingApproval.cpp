#include "VazadarSessions/Sources/KimiCode/KimiPendingApproval.hpp"

#include <algorithm>

#include "VazadarSessions/Sources/KimiCode/KimiInteractionIdentity.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiJSONFields.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerDate.hpp"

namespace vazadar {

KimiToolInputDisplay KimiToolInputDisplay::fromJSON(const JSONValue& object) {
    return {kimi_json::string(object, "kind"), kimi_json::string(object, "command"), kimi_json::string(object, "cwd"),
            kimi_json::string(object, "language")};
}

std::optional<KimiPendingApproval> KimiPendingApproval::fromJSON(const JSONValue& object) {
    if (!object.objectValue()) return std::nullopt;
    auto approval = kimi_json::nonEmptyString(object, "approval_id");
    auto session = kimi_json::nonEmptyString(object, "session_id");
    auto agent = kimi_json::nonEmptyString(object, "agent_id");
    auto toolCall = kimi_json::nonEmptyString(object, "tool_call_id");
    auto toolName = kimi_json::nonEmptyString(object, "tool_name");
    auto action = kimi_json::string(object, "action");
    if (!approval || !session || !agent || !toolCall || !toolName || !action) return std::nullopt;
    KimiPendingApproval a;
    a.approval_id = *approval;
    a.session_id = *session;
    a.agent_id = *agent;
    a.turn_id = kimi_json::integer(object, "turn_id");
    a.tool_call_id = *toolCall;
    a.tool_name = *toolName;
    a.action = *action;
    if (const JSONValue* display = kimi_json::object(object, "tool_input_display"))
        a.tool_input_display = KimiToolInputDisplay::fromJSON(*display);
    a.createdDate = kimiDate(object.member("created_at"));
    a.expiresDate = kimiDate(object.member("expires_at"));
    return a;
}

std::optional<PendingApprovalInfo> KimiPendingApproval::pendingApprovalInfo(const std::string& owner,
                                                                            int64_t generation) const {
    if (!createdDate) return std::nullopt;
    const KimiToolInputDisplay display = tool_input_display.value_or(KimiToolInputDisplay{});
    std::string summary = tool_input_display && display.command ? *display.command : action;
    std::string text = "approval|" + owner + "|" + session_id + "|" + approval_id + "|" + agent_id + "|" +
                       std::to_string(turn_id.value_or(0)) + "|" + tool_call_id + "|" + tool_name + "|" + action + "|" +
                       summary + "|" + summary + "|" + display.cwd.value_or("") + "|" + display.kind.value_or("") + "|" +
                       display.language.value_or("");
    KimiInteractionIdentity identity{owner, generation, session_id, approval_id, kimiDigestText(text)};
    PendingApprovalInfo info;
    info.requestID = identity.requestID();
    info.toolName = tool_name;
    info.commandSummary = summary;
    info.requestedAt = *createdDate;
    info.maxAgeSeconds = expiresDate ? std::clamp(expiresDate->timeIntervalSince(*createdDate), 1.0, 120.0) : 120.0;
    info.command = summary;
    info.cwd = display.cwd;
    return info;
}

}  // namespace vazadar

namespace vazadar {

std::string encodeKimiApprovalDecision(KimiApprovalDecisionType decision) {
    std::string_view name = decision == KimiApprovalDecisionType::approved   ? "approved"
                            : decision == KimiApprovalDecisionType::rejected ? "rejected"
                                                                             : "cancelled";
    return "{\"decision\":\"" + std::string(name) + "\",\"kind\":\"approval\"}";
}

}  // namespace vazadar
