#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"

#include <cmath>

#include "VazadarSessions/HookPayload/ApprovalFields.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar {

namespace {

// Budget of a value copied whatever its type: strings are cut, arrays and objects larger
// than this once written are dropped.
constexpr size_t copiedValueBudget = 1024;
constexpr size_t toolQuestionBudget = 400;

void head(const JSON& body, JSON& out, std::string_view key, size_t limit) {
    const JSON* value = member(body, key);
    if (value && value->is_string()) out[std::string(key)] = truncatedToUTF8Bytes(value->get_ref<const std::string&>(), limit);
}

void tail(const JSON& body, JSON& out, std::string_view key, size_t limit) {
    const JSON* value = member(body, key);
    if (value && value->is_string()) out[std::string(key)] = tailTruncatedToUTF8Bytes(value->get_ref<const std::string&>(), limit);
}

// Writes the raw value of a key when present, bounded like every other kept value.
void copyIfPresent(const JSON& body, JSON& out, std::string_view key) {
    const JSON* value = member(body, key);
    if (!value) return;
    if (value->is_string()) {
        out[std::string(key)] = truncatedToUTF8Bytes(value->get_ref<const std::string&>(), copiedValueBudget);
    } else if (value->is_structured()) {
        auto encoded = encodeJSON(*value);
        if (encoded && encoded->size() <= copiedValueBudget) out[std::string(key)] = *value;
    } else {
        out[std::string(key)] = *value;
    }
}

void copyCmuxIdentity(const JSON& body, JSON& out) {
    const JSON* cmux = member(body, "vazadar_cmux");
    if (!cmux || !cmux->is_object()) return;
    auto workspace = validUUIDString(member(*cmux, "workspace"));
    auto panel = validUUIDString(member(*cmux, "panel"));
    if (!workspace || !panel) return;
    JSON identity = JSON::object();
    identity["workspace"] = *workspace;
    identity["panel"] = *panel;
    out["vazadar_cmux"] = std::move(identity);
}

void toolBlock(const JSON& body, JSON& out, std::string_view event) {
    head(body, out, "tool_name", 200);
    head(body, out, "tool_use_id", 1024);
    const JSON* rawName = member(body, "tool_name");
    std::string toolName = rawName && rawName->is_string() ? rawName->get<std::string>() : std::string();
    const JSON* input = member(body, "tool_input");

    const JSON* givenLabel = member(body, "tool_label");
    if (givenLabel && givenLabel->is_string()) {
        out["tool_label"] = truncatedToUTF8Bytes(givenLabel->get_ref<const std::string&>(), 200);
    } else if (!toolName.empty()) {
        std::optional<std::string> server;
        if (const JSON* mcp = member(body, "mcp_server"); mcp && mcp->is_object()) {
            if (const JSON* name = member(*mcp, "name"); name && name->is_string()) server = name->get<std::string>();
        }
        std::optional<std::string_view> serverView;
        if (server) serverView = *server;
        out["tool_label"] = truncatedToUTF8Bytes(toolLabel(toolName, input, serverView, event == "PermissionRequest"), 200);
    }

    const JSON* givenQuestion = member(body, "tool_question");
    if (givenQuestion && givenQuestion->is_string()) {
        out["tool_question"] = truncatedToUTF8Bytes(givenQuestion->get_ref<const std::string&>(), toolQuestionBudget);
    } else if (auto text = askUserQuestionText(toolName, input)) {
        out["tool_question"] = truncatedToUTF8Bytes(*text, 200);
    }

    const JSON* candidate = member(body, "tool_questions");
    if (!candidate && toolName == "AskUserQuestion" && input && input->is_object()) candidate = member(*input, "questions");
    if (auto cleaned = sanitizedQuestionsJSON(candidate)) out["tool_questions"] = std::move(*cleaned);
}

JSON normalized(const JSON& body, std::string_view event, const AgentKind& agent) {
    JSON out = JSON::object();
    if (!body.is_object()) return out;
    for (std::string_view key : {"session_id", "hook_event_name", "agent_id", "agent_type", "prompt_id", "cwd"}) head(body, out, key, 1024);

    if (agent == AgentKind::claudeCode) {
        copyIfPresent(body, out, "vazadar_host_pid");
        copyCmuxIdentity(body, out);
        for (std::string_view key : {"parent_session_id", "agent_description", "workflow_name", "session_title"}) head(body, out, key, 200);
    } else if (agent == AgentKind::codex || agent == AgentKind::zcode) {
        for (std::string_view key : {"turn_id", "tool_use_id", "permission_mode"}) head(body, out, key, 1024);
        head(body, out, "model", 200);
        head(body, out, "session_title", 200);
        copyCmuxIdentity(body, out);
    }

    if (event == "SessionStart") {
        head(body, out, "source", 200);
        head(body, out, "model", 200);
        head(body, out, "session_title", 200);
    } else if (event == "UserPromptSubmit") {
        copyIfPresent(body, out, "source");
    } else if (event == "PreToolUse" || event == "PermissionRequest") {
        toolBlock(body, out, event);
    } else if (event == "PostToolUse") {
        head(body, out, "tool_name", 200);
        head(body, out, "tool_use_id", 1024);
        copyIfPresent(body, out, "duration_ms");
    } else if (event == "PostToolUseFailure") {
        head(body, out, "tool_name", 200);
        head(body, out, "tool_use_id", 1024);
        copyIfPresent(body, out, "is_interrupt");
        copyIfPresent(body, out, "duration_ms");
        head(body, out, "error", 120);
    } else if (event == "PermissionDenied") {
        head(body, out, "tool_name", 200);
        head(body, out, "tool_use_id", 1024);
        head(body, out, "reason", 120);
    } else if (event == "Notification") {
        copyIfPresent(body, out, "notification_type");
        head(body, out, "message", 200);
        head(body, out, "title", 200);
    } else if (event == "MessageDisplay") {
        for (std::string_view key : {"message_id", "turn_id", "index", "final"}) copyIfPresent(body, out, key);
        tail(body, out, "delta", 2048);
    } else if (event == "Stop") {
        copyIfPresent(body, out, "stop_hook_active");
        tail(body, out, "last_assistant_message", 2048);
        int64_t count = 0;
        const JSON* tasks = member(body, "background_tasks");
        const JSON* given = member(body, "background_task_count");
        if (tasks && tasks->is_array()) {
            count = static_cast<int64_t>(tasks->size());
        } else if (given && given->is_number()) {
            if (given->is_number_integer()) {
                count = given->is_number_unsigned() && given->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? 0 : given->get<int64_t>();
            } else {
                double d = std::trunc(given->get<double>());
                if (std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) count = static_cast<int64_t>(d);
            }
        }
        out["background_task_count"] = count;
    } else if (event == "StopFailure") {
        head(body, out, "error", 120);
        head(body, out, "error_details", 200);
    } else if (event == "SubagentStop") {
        tail(body, out, "last_assistant_message", 2048);
    } else if (event == "PreCompact" || event == "PostCompact") {
        copyIfPresent(body, out, "trigger");
    } else if (event == "Elicitation") {
        copyIfPresent(body, out, "mcp_server_name");
        head(body, out, "message", 200);
    } else if (event == "SessionEnd") {
        copyIfPresent(body, out, "reason");
    }
    return out;
}

JSONValue toValue(const JSON& json) {
    auto value = decodeValue<JSONValue>(JSONIn(json));
    return value ? std::move(*value) : JSONValue(JSONValue::Object{});
}

}  // namespace

std::string_view toString(HookDecodeError error) {
    switch (error) {
    case HookDecodeError::notJSONObject: return "notJSONObject";
    case HookDecodeError::missingSessionID: return "missingSessionID";
    case HookDecodeError::missingEventName: return "missingEventName";
    }
    return "";
}

JSONValue decodeHookEvent(const JSONValue& body, std::string_view event, const AgentKind& agent) {
    if (agent == AgentKind::codex && event == "VazadarRollout") return parseCodexRolloutLine(body);
    return toValue(normalized(toJSON(body), event, agent));
}

namespace {

// The event's name and identity from a body (a JSONValue or the parser's tree); its payload
// is left to the caller.
template <class Body>
std::expected<HookEvent, HookDecodeError> hookEventIdentity(const Body& body, std::optional<std::string_view> eventName,
                                                            std::string_view host, const AgentKind& agent, Date receivedAt) {
    auto sessionID = nonEmptyString(body, "session_id");
    if (!sessionID) return std::unexpected(HookDecodeError::missingSessionID);
    std::string event;
    if (auto own = nonEmptyString(body, "hook_event_name")) event = *own;
    else if (eventName && !eventName->empty()) event = std::string(*eventName);
    else return std::unexpected(HookDecodeError::missingEventName);

    HookEvent result;
    result.name = HookEventName(event);
    result.sessionID = *sessionID;
    result.agentID = nonEmptyString(body, "agent_id");
    result.host = std::string(host);
    result.agent = agent;
    result.receivedAt = receivedAt;
    return result;
}

bool isCodexRollout(const HookEvent& event) { return event.agent == AgentKind::codex && event.name.rawValue == "VazadarRollout"; }

// The normalized payload of a body other than a Codex rollout line.
JSONValue normalizedPayload(const JSON& raw, const HookEvent& event) {
    const std::string& name = event.name.rawValue;
    JSON payload = normalized(raw, name, event.agent);
    bool wantsRequestText = false;
    if (event.host == "local") {
        if (name == "PermissionRequest") {
            wantsRequestText = true;
        } else if (name == "PreToolUse") {
            const JSON* tool = raw.is_object() ? member(raw, "tool_name") : nullptr;
            wantsRequestText = tool && tool->is_string() && InteractiveTools::contains(tool->get<std::string>());
        }
    }
    if (wantsRequestText) {
        if (auto fields = ApprovalFields::fromObject(raw)) {
            if (fields->requestText) payload["request_text"] = *fields->requestText;
            else payload.erase("request_text");
            payload["request_shortened"] = fields->shortenedBySource;
        }
    }
    return toValue(payload);
}

}  // namespace

std::expected<HookEvent, HookDecodeError> hookEvent(const JSONValue& body, std::optional<std::string_view> eventName,
                                                    std::string_view host, const AgentKind& agent, Date receivedAt) {
    auto result = hookEventIdentity(body, eventName, host, agent, receivedAt);
    if (!result) return result;
    result->payload = isCodexRollout(*result) ? parseCodexRolloutLine(body) : normalizedPayload(toJSON(body), *result);
    return result;
}

std::expected<HookEvent, HookDecodeError> hookEvent(const ParsedHookBody& body, std::optional<std::string_view> eventName,
                                                    std::string_view host, const AgentKind& agent, Date receivedAt) {
    if (!body.object()) return std::unexpected(HookDecodeError::notJSONObject);
    const JSON& raw = *body.object();
    auto result = hookEventIdentity(raw, eventName, host, agent, receivedAt);
    if (!result) return result;
    result->payload = isCodexRollout(*result) ? parseCodexRolloutLine(body.value()) : normalizedPayload(raw, *result);
    return result;
}

}  // namespace vazadar
