#include "VazadarIntegration/Remote/RemoteEventDecoder.hpp"

#include <array>
#include <cmath>
#include <initializer_list>

namespace vazadar {

namespace {

using Object = JSONValue::Object;

bool onlyMembers(const Object& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, _] : object) {
        bool found = false;
        for (auto name : allowed) found = found || key == name;
        if (!found) return false;
    }
    return true;
}

bool isDigits(std::string_view text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int number(std::string_view text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

constexpr std::array<std::string_view, 7> zcodeEvents{"SessionStart", "UserPromptSubmit", "PreToolUse", "PermissionRequest",
                                                     "PostToolUse",  "PostToolUseFailure", "Stop"};

bool validEventMessage(const JSONValue& payload, const Object& members, std::string_view type) {
    if (type == "task_started") return onlyMembers(members, {"type", "turn_id"}) && RemoteEventDecoder::optionalStringFits(payload, "turn_id", 1024);
    if (type == "task_complete")
        return onlyMembers(members, {"type", "turn_id", "last_agent_message", "error"}) &&
               RemoteEventDecoder::optionalStringFits(payload, "turn_id", 1024) &&
               RemoteEventDecoder::optionalStringFits(payload, "last_agent_message", 2045) &&
               RemoteEventDecoder::optionalStringFits(payload, "error", 197);
    if (type == "turn_aborted")
        return onlyMembers(members, {"type", "turn_id", "reason"}) &&
               RemoteEventDecoder::optionalStringFits(payload, "turn_id", 1024) &&
               RemoteEventDecoder::optionalStringFits(payload, "reason", 197);
    if (type == "item_completed") {
        if (!onlyMembers(members, {"type", "turn_id", "item"}) || !RemoteEventDecoder::optionalStringFits(payload, "turn_id", 1024))
            return false;
        const JSONValue* item = payload.member("item");
        const Object* itemMembers = item ? item->objectValue() : nullptr;
        if (!itemMembers || !onlyMembers(*itemMembers, {"type", "id", "content"})) return false;
        if (item->member("type") == nullptr || item->member("type")->stringValue() != "AgentMessage") return false;
        if (!RemoteEventDecoder::optionalStringFits(*item, "id", 1024, true)) return false;
        const JSONValue* content = item->member("content");
        const auto* parts = content ? content->arrayValue() : nullptr;
        if (!parts || parts->empty() || parts->size() > 32) return false;
        size_t total = 0;
        for (const auto& part : *parts) {
            const Object* partMembers = part.objectValue();
            if (!partMembers || !onlyMembers(*partMembers, {"text"})) return false;
            if (!RemoteEventDecoder::optionalStringFits(part, "text", 2045, true)) return false;
            total += part.member("text")->stringValue()->size();
        }
        return total <= 2045;
    }
    return false;
}

}  // namespace

bool RemoteEventDecoder::optionalStringFits(const JSONValue& object, std::string_view key, size_t maxBytes, bool required) {
    const JSONValue* value = object.member(key);
    if (!value) return !required;
    auto text = value->stringValue();
    if (!text || text->size() > maxBytes) return false;
    return !required || !text->empty();
}

bool RemoteEventDecoder::isInternetDateTime(std::string_view t) {
    // yyyy-mm-ddThh:mm:ss
    if (t.size() < 20 || !isDigits(t, 0, 4) || t[4] != '-' || !isDigits(t, 5, 2) || t[7] != '-' || !isDigits(t, 8, 2) ||
        t[10] != 'T' || !isDigits(t, 11, 2) || t[13] != ':' || !isDigits(t, 14, 2) || t[16] != ':' || !isDigits(t, 17, 2))
        return false;
    int month = number(t, 5, 2), day = number(t, 8, 2), hour = number(t, 11, 2), minute = number(t, 14, 2),
        second = number(t, 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    size_t at = 19;
    if (at < t.size() && t[at] == '.') {
        size_t digits = at + 1;
        while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
        if (digits == at + 1) return false;
        at = digits;
    }
    auto zone = t.substr(at);
    if (zone == "Z") return true;
    return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && isDigits(zone, 1, 2) && zone[3] == ':' &&
           isDigits(zone, 4, 2) && number(zone, 1, 2) <= 23 && number(zone, 4, 2) <= 59;
}

bool RemoteEventDecoder::validRolloutPayload(const JSONValue& payload, std::string_view sessionID) {
    const Object* members = payload.objectValue();
    if (!members || !onlyMembers(*members, {"session_id", "rollout", "cwd", "model", "session_title", "replay"})) return false;
    if (!optionalStringFits(payload, "cwd", 4096) || !optionalStringFits(payload, "model", 197) ||
        !optionalStringFits(payload, "session_title", 197))
        return false;
    const JSONValue* rollout = payload.member("rollout");
    const Object* rolloutMembers = rollout ? rollout->objectValue() : nullptr;
    if (!rolloutMembers || !onlyMembers(*rolloutMembers, {"type", "payload", "timestamp", "ordinal"})) return false;
    if (!optionalStringFits(*rollout, "timestamp", 64)) return false;
    if (const JSONValue* replay = payload.member("replay"); replay && !replay->boolValue()) return false;
    if (const JSONValue* timestamp = rollout->member("timestamp"); timestamp && !isInternetDateTime(*timestamp->stringValue()))
        return false;
    if (const JSONValue* ordinal = rollout->member("ordinal")) {
        auto value = ordinal->numberValue();
        if (!value || !std::isfinite(*value) || *value < 0 || *value > 9007199254740991.0 || std::floor(*value) != *value)
            return false;
    }
    const JSONValue* inner = rollout->member("payload");
    const Object* innerMembers = inner ? inner->objectValue() : nullptr;
    const JSONValue* typeValue = rollout->member("type");
    if (!innerMembers || !typeValue || !typeValue->stringValue()) return false;
    auto type = *typeValue->stringValue();
    if (type == "session_meta") {
        if (!onlyMembers(*innerMembers, {"id", "cwd", "originator", "source", "cli_version"})) return false;
        const JSONValue* id = inner->member("id");
        if (!id || id->stringValue() != sessionID) return false;
        const JSONValue* source = inner->member("source");
        auto sourceText = source ? source->stringValue().value_or("") : std::string_view();
        if (sourceText != "cli" && sourceText != "exec" && sourceText != "vscode") return false;
        return optionalStringFits(*inner, "cwd", 4096) && optionalStringFits(*inner, "originator", 197) &&
               optionalStringFits(*inner, "cli_version", 197);
    }
    if (type == "turn_context")
        return onlyMembers(*innerMembers, {"cwd", "model"}) && optionalStringFits(*inner, "cwd", 4096) &&
               optionalStringFits(*inner, "model", 197);
    if (type == "event_msg") {
        const JSONValue* innerType = inner->member("type");
        if (!innerType || !innerType->stringValue()) return false;
        return validEventMessage(*inner, *innerMembers, *innerType->stringValue());
    }
    return false;
}

std::optional<HookEvent> RemoteEventDecoder::decode(std::string_view line, const std::string& host, Date receivedAt) {
    if (line.size() > maxLineBytes) return std::nullopt;
    auto decoded = JSONValue::decode(line);
    if (!decoded || !decoded->objectValue()) return std::nullopt;
    const JSONValue& record = *decoded;
    if (const JSONValue* version = record.member("v")) {
        auto number = version->numberValue();
        if (!number || *number != 1) return std::nullopt;
    }
    AgentKind agent = AgentKind::claudeCode;
    if (const JSONValue* agentValue = record.member("agent")) {
        auto text = agentValue->stringValue();
        if (!text || (*text != "claude-code" && *text != "codex" && *text != "zcode")) return std::nullopt;
        agent = AgentKind(*text);
    }
    JSONValue payload;
    if (const JSONValue* member = record.member("payload")) {
        if (!member->objectValue()) return std::nullopt;
        payload = *member;
    } else if (record.member("session_id")) {
        payload = record;
    } else {
        return std::nullopt;
    }
    const JSONValue* session = payload.member("session_id");
    auto sessionID = session ? session->stringValue() : std::nullopt;
    if (!sessionID || sessionID->empty() || sessionID->size() > 1024) return std::nullopt;
    std::optional<std::string_view> name;
    if (const JSONValue* event = record.member("event")) {
        auto text = event->stringValue();
        if (text && !text->empty() && *text != "Unknown") name = text;
    }
    if (!name) {
        const JSONValue* hookName = payload.member("hook_event_name");
        if (hookName) name = hookName->stringValue();
    }
    if (!name || name->empty() || name->size() > 64) return std::nullopt;
    if (*name == "VazadarRollout") {
        if (agent != AgentKind::codex || !record.member("v") || line.size() > maxRolloutLineBytes) return std::nullopt;
        if (!onlyMembers(*record.objectValue(), {"v", "agent", "host", "event", "payload"})) return std::nullopt;
        if (!optionalStringFits(record, "host", 1024)) return std::nullopt;
        if (!validRolloutPayload(payload, *sessionID)) return std::nullopt;
    } else if (agent == AgentKind::codex) {
        bool known = false;
        for (const auto& event : HookEventName::codexEvents()) known = known || event.rawValue == *name;
        if (!known) return std::nullopt;
    } else if (agent == AgentKind::zcode) {
        bool known = false;
        for (auto event : zcodeEvents) known = known || event == *name;
        if (!known) return std::nullopt;
    }
    std::optional<std::string> agentID;
    if (const JSONValue* agentIDValue = payload.member("agent_id")) {
        if (auto text = agentIDValue->stringValue()) {
            if (text->size() > 1024) return std::nullopt;
            if (!text->empty()) agentID = std::string(*text);
        }
    }
    return HookEvent{HookEventName(*name), std::string(*sessionID), std::move(agentID), host, std::move(agent), receivedAt,
                     std::move(payload)};
}

}  // namespace vazadar
