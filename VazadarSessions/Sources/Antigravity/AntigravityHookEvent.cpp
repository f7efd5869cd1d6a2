#include "VazadarSessions/Sources/Antigravity/AntigravityHookEvent.hpp"

#include <filesystem>

#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

std::optional<std::string_view> stringMember(const JSONValue& body, std::string_view key) {
    const JSONValue* member = body.member(key);
    return member ? member->stringValue() : std::nullopt;
}

bool hasAntigravityComponent(std::string_view path) {
    for (const auto& component : std::filesystem::path(path))
        if (component == "antigravity") return true;
    return false;
}

HookEventName stopName(const JSONValue& body) {
    if (stringMember(body, "terminationReason") == std::optional<std::string_view>("error"))
        return HookEventName::stopFailure;
    if (auto error = stringMember(body, "error"); error && !error->empty()) return HookEventName::stopFailure;
    const JSONValue* idle = body.member("fullyIdle");
    if (idle && idle->boolValue() == std::optional<bool>(true)) return HookEventName::stop;
    return HookEventName::postToolBatch;
}

}  // namespace

std::expected<HookEvent, HookDecodeError> antigravityHookEvent(std::string_view body, std::string_view eventName,
                                                               Date receivedAt) {
    auto decoded = JSONValue::decode(body);
    if (!decoded) return std::unexpected(HookDecodeError::notJSONObject);
    return antigravityHookEventFromJSON(*decoded, eventName, receivedAt);
}

std::expected<HookEvent, HookDecodeError> antigravityHookEventFromJSON(const JSONValue& body, std::string_view eventName,
                                                                       Date receivedAt) {
    if (!body.objectValue()) return std::unexpected(HookDecodeError::notJSONObject);
    auto conversation = stringMember(body, "conversationId");
    if (!conversation || !isAntigravityUUID(*conversation)) return std::unexpected(HookDecodeError::missingSessionID);
    std::optional<HookEventName> name;
    if (eventName == "PreInvocation") name = HookEventName::userPromptSubmit;
    else if (eventName == "PostInvocation") name = HookEventName::postToolBatch;
    else if (eventName == "PreToolUse") name = HookEventName::preToolUse;
    else if (eventName == "PostToolUse") name = HookEventName::postToolUse;
    else if (eventName == "Stop") name = stopName(body);
    if (!name) return std::unexpected(HookDecodeError::missingEventName);
    if (auto artifacts = stringMember(body, "artifactDirectoryPath"); artifacts && !hasAntigravityComponent(*artifacts))
        return std::unexpected(HookDecodeError::missingSessionID);

    JSONValue::Object payload{{"session_id", std::string(*conversation)}};
    if (const auto* paths = body.member("workspacePaths")) {
        if (const auto* first = paths->element(0)) {
            if (auto cwd = first->stringValue(); cwd && cwd->starts_with('/'))
                payload.emplace("cwd", truncatedToUTF8Bytes(*cwd, 1024));
        }
    }
    if (auto model = stringMember(body, "modelName")) payload.emplace("model", truncatedToUTF8Bytes(*model, 200));
    if (const auto* step = body.member("stepIdx")) {
        if (step->numberValue())
            if (auto index = step->intValue(); index && *index >= 0) payload.emplace("tool_use_id", std::to_string(*index));
    }
    if (const auto* tool = body.member("toolCall"); tool && tool->objectValue()) {
        if (auto toolName = stringMember(*tool, "name")) {
            auto cut = truncatedToUTF8Bytes(*toolName, 200);
            payload.emplace("tool_name", cut);
            payload.emplace("tool_label", cut);
        }
    }
    if (*name == HookEventName::stopFailure) payload.emplace("error", "Antigravity execution failed");

    HookEvent event;
    event.name = *name;
    event.sessionID = std::string(*conversation);
    event.host = std::string(localHost);
    event.agent = AgentKind::antigravity;
    event.receivedAt = receivedAt;
    event.payload = JSONValue(std::move(payload));
    return event;
}

}  // namespace vazadar
