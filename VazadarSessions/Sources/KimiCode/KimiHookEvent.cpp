#include "VazadarSessions/Sources/KimiCode/KimiHookEvent.hpp"

#include <array>
#include <optional>
#include <utility>

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiSessionID.hpp"

namespace vazadar {

namespace {

constexpr std::string_view executionFailed = "Kimi Code execution failed";

std::optional<HookEventName> mappedName(std::string_view event) {
    static const std::array<std::pair<std::string_view, std::string_view>, 12> table{{
        {"SessionStart", "SessionStart"},
        {"SessionEnd", "Stop"},
        {"TurnStarted", "UserPromptSubmit"},
        {"PostToolUse", "PostToolUse"},
        {"PostToolUseFailure", "PostToolUseFailure"},
        {"PermissionRequest", "PermissionRequest"},
        {"PermissionResult", "PermissionResult"},
        {"Stop", "Stop"},
        {"Interrupt", "Stop"},
        {"PreCompact", "PreCompact"},
        {"PostCompact", "PostCompact"},
        {"Error", "StopFailure"},
    }};
    for (const auto& [from, to] : table)
        if (from == event) return HookEventName(to);
    return std::nullopt;
}

std::optional<std::string_view> nonEmptyString(const JSONValue& body, std::string_view key) {
    const JSONValue* member = body.member(key);
    if (!member) return std::nullopt;
    auto text = member->stringValue();
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace

std::expected<HookEvent, HookDecodeError> kimiHookEvent(std::string_view body, std::string_view eventName,
                                                        Date receivedAt) {
    if (body.size() > kimiHookBodyLimit) return std::unexpected(HookDecodeError::notJSONObject);
    auto decoded = JSONValue::decode(body);
    if (!decoded) return std::unexpected(HookDecodeError::notJSONObject);
    return kimiHookEventFromJSON(*decoded, eventName, receivedAt);
}

std::expected<HookEvent, HookDecodeError> kimiHookEventFromJSON(const JSONValue& body, std::string_view eventName,
                                                        Date receivedAt) {
    if (!body.objectValue()) return std::unexpected(HookDecodeError::notJSONObject);
    auto name = mappedName(eventName);
    if (!name) return std::unexpected(HookDecodeError::notJSONObject);
    const JSONValue* sessionMember = body.member("session_id");
    auto sessionID = sessionMember ? sessionMember->stringValue() : std::nullopt;
    if (!sessionID || !isValidKimiSessionID(*sessionID)) return std::unexpected(HookDecodeError::missingSessionID);

    JSONValue::Object payload;
    payload.emplace("session_id", std::string(*sessionID));
    payload.emplace("hook_event_name", std::string(eventName));
    if (auto cwd = nonEmptyString(body, "cwd")) payload.emplace("cwd", truncatedToUTF8Bytes(*cwd, 1024));
    if (auto model = nonEmptyString(body, "model")) payload.emplace("model", truncatedToUTF8Bytes(*model, 200));
    if (auto tool = nonEmptyString(body, "tool_name")) {
        std::string cut = truncatedToUTF8Bytes(*tool, 200);
        payload.emplace("tool_name", cut);
        payload.emplace("tool_label", std::move(cut));
    }
    auto toolUse = nonEmptyString(body, "tool_use_id");
    if (!toolUse) toolUse = nonEmptyString(body, "tool_call_id");
    if (toolUse) payload.emplace("tool_use_id", truncatedToUTF8Bytes(*toolUse, 1024));
    if (eventName == "Error") payload.emplace("error", std::string(executionFailed));

    HookEvent event;
    event.name = std::move(*name);
    event.sessionID = std::string(*sessionID);
    event.host = std::string(localHost);
    event.agent = AgentKind::kimiCode;
    event.receivedAt = receivedAt;
    event.payload = JSONValue(std::move(payload));
    return event;
}

}  // namespace vazadar
