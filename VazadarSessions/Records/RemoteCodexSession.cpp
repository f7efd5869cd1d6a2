#include "VazadarSessions/Records/RemoteCodexSession.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"

namespace vazadar {

namespace {

constexpr double maxOrdinal = 9007199254740991.0;  // 2^53 - 1

using Object = JSONValue::Object;

// Copies a string member cut at `limit` bytes (head or tail kept) when it is a string.
void copyString(Object& out, const JSONValue& in, std::string_view key, size_t limit, bool keepTail = false) {
    auto text = payload::string(in, key);
    if (!text) return;
    out[std::string(key)] = JSONValue(keepTail ? tailTruncatedToUTF8Bytes(*text, limit) : truncatedToUTF8Bytes(*text, limit));
}

std::optional<Object> sanitizedEventMessage(const JSONValue& in) {
    auto type = payload::string(in, "type");
    if (!type) return std::nullopt;
    Object out;
    out["type"] = JSONValue(*type);
    if (*type == "task_started" || *type == "task_complete" || *type == "turn_aborted") {
        copyString(out, in, "turn_id", 1024);
        copyString(out, in, "reason", 200);
        if (*type == "task_complete") {
            copyString(out, in, "last_agent_message", 2048, true);
            std::optional<std::string> info;
            if (const JSONValue* error = in.member("error")) {
                if (auto text = error->stringValue()) info = std::string(*text);
                else if (error->objectValue()) info = payload::string(*error, "codex_error_info");
            }
            if (info) out["error"] = JSONValue(Object{{"codex_error_info", JSONValue(truncatedToUTF8Bytes(*info, 60))}});
        }
        return out;
    }
    if (*type == "item_completed") {
        copyString(out, in, "turn_id", 1024);
        const JSONValue* item = payload::object(in, "item");
        if (!item || payload::string(*item, "type") != "AgentMessage") return std::nullopt;
        auto id = payload::nonEmptyString(*item, "id");
        const JSONValue* content = item->member("content");
        if (!id || !content || !content->arrayValue() || content->arrayValue()->size() > 32) return std::nullopt;
        std::string text;
        for (const auto& element : *content->arrayValue())
            if (auto part = payload::string(element, "text")) text += *part;
        Object part{{"text", JSONValue(tailTruncatedToUTF8Bytes(text, 2048))}};
        out["item"] = JSONValue(Object{{"type", JSONValue("AgentMessage")},
                                       {"id", JSONValue(truncatedToUTF8Bytes(*id, 1024))},
                                       {"content", JSONValue(JSONValue::Array{JSONValue(std::move(part))})}});
        return out;
    }
    return std::nullopt;
}

std::optional<Object> sanitizedPayload(std::string_view type, const JSONValue& in, const std::string& sessionID) {
    Object out;
    if (type == "session_meta") {
        auto id = payload::string(in, "id");
        auto source = payload::string(in, "source");
        if (id != sessionID || !source || (*source != "cli" && *source != "exec" && *source != "vscode")) return std::nullopt;
        out["id"] = JSONValue(sessionID);
        out["source"] = JSONValue(*source);
        copyString(out, in, "cwd", 4096);
        copyString(out, in, "originator", 1024);
        copyString(out, in, "cli_version", 1024);
        return out;
    }
    if (type == "turn_context") {
        copyString(out, in, "cwd", 4096);
        copyString(out, in, "model", 200);
        return out;
    }
    if (type == "event_msg") return sanitizedEventMessage(in);
    return std::nullopt;
}

std::optional<JSONValue> sanitize(const JSONValue& body) {
    auto sessionID = payload::nonEmptyString(body, "session_id");
    if (!sessionID || sessionID->size() > 1024) return std::nullopt;
    const JSONValue* rollout = payload::object(body, "rollout");
    if (!rollout) return std::nullopt;
    auto type = payload::string(*rollout, "type");
    const JSONValue* inPayload = payload::object(*rollout, "payload");
    if (!type || !inPayload) return std::nullopt;
    auto outPayload = sanitizedPayload(*type, *inPayload, *sessionID);
    if (!outPayload) return std::nullopt;

    Object outRollout{{"type", JSONValue(*type)}, {"payload", JSONValue(std::move(*outPayload))}};
    if (const JSONValue* timestamp = rollout->member("timestamp")) {
        auto text = timestamp->stringValue();
        if (!text || text->size() > 64 || !parseCodexTimestamp(*text)) return std::nullopt;
        outRollout["timestamp"] = *timestamp;
    }
    if (const JSONValue* ordinal = rollout->member("ordinal")) {
        auto number = ordinal->numberValue();
        if (!number || !std::isfinite(*number) || *number < 0 || *number > maxOrdinal || std::trunc(*number) != *number)
            return std::nullopt;
        outRollout["ordinal"] = *ordinal;
    }

    Object envelope{{"session_id", JSONValue(*sessionID)}, {"rollout", JSONValue(std::move(outRollout))}};
    if (const JSONValue* replay = body.member("replay")) {
        if (!replay->boolValue()) return std::nullopt;
        envelope["replay"] = *replay;
    }
    copyString(envelope, body, "session_title", 200);
    copyString(envelope, body, "model", 200);
    copyString(envelope, body, "cwd", 4096);
    return JSONValue(std::move(envelope));
}

bool isTurnRecord(const CodexRolloutEvent& event) {
    using namespace CodexRolloutEvents;
    return std::holds_alternative<TaskStarted>(event) || std::holds_alternative<TaskComplete>(event) ||
           std::holds_alternative<TurnAborted>(event) || std::holds_alternative<AgentMessage>(event);
}

}  // namespace

const std::set<std::string>& remoteCodexHookNames() {
    static const std::set<std::string> names{"SessionStart", "UserPromptSubmit", "PreToolUse", "PostToolUse", "PreCompact",
                                             "PostCompact",  "Stop",             "Interrupt",  "SessionEnd",  "VazadarRollout"};
    return names;
}

const std::set<std::string>& remoteZCodeHookNames() {
    static const std::set<std::string> names{"SessionStart", "UserPromptSubmit",   "PreToolUse", "PermissionRequest",
                                             "PostToolUse",  "PostToolUseFailure", "Stop"};
    return names;
}

JSONValue parseCodexRolloutLine(const JSONValue& body) {
    if (auto envelope = sanitize(body)) return *envelope;
    return JSONValue(Object{});
}

std::string jsonPlainText(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::string:
        return std::string(*value.stringValue());
    case JSONValue::Kind::array: {
        std::string out;
        bool first = true;
        for (const auto& element : *value.arrayValue()) {
            if (!first) out += "\n\n";
            first = false;
            out += jsonPlainText(element);
        }
        return out;
    }
    case JSONValue::Kind::object: {
        const auto& members = *value.objectValue();
        std::vector<const std::string*> keys;
        for (const auto& [key, member] : members) keys.push_back(&key);
        std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        std::string out;
        bool first = true;
        for (const std::string* key : keys) {
            if (!first) out += "\n\n";
            first = false;
            out += *key + ":\n" + jsonPlainText(members.find(*key)->second);
        }
        return out;
    }
    default: {
        auto encoded = value.sortedJSONData();
        return encoded ? *encoded : std::string();
    }
    }
}

void RemoteCodexSession::apply(const HookEvent& event) {
    const Date at = event.receivedAt;
    if (event.agent.rawValue == "codex" && event.name.rawValue == "VazadarRollout") {
        JSONValue envelope = parseCodexRolloutLine(event.payload);
        if (payload::string(envelope, "session_id") != thread.id) return;
        const JSONValue* rollout = payload::object(envelope, "rollout");
        if (!rollout) return;
        CodexRolloutRecord record = CodexRolloutRecord::fromObject(*rollout);
        const JSONValue* replay = envelope.member("replay");
        bool live = replay && replay->boolValue() == false;
        bool coverage = thread.lastPromptHookAt || thread.closedHookTurn || (thread.lastHookAt && thread.turnID);
        bool turnRecord = isTurnRecord(record.event);

        bool applyIt = true;
        if (!live) {
            applyIt = !(turnRecord && coverage);
        } else if (turnRecord && coverage) {
            using namespace CodexRolloutEvents;
            const auto& T = thread.turnID;
            std::optional<std::string> R;
            if (const JSONValue* p = rollout->member("payload")) R = payload::string(*p, "turn_id");
            bool isEnd = std::holds_alternative<TaskComplete>(record.event) || std::holds_alternative<TurnAborted>(record.event);
            if (isEnd && T && R != T) applyIt = false;
            else if (std::holds_alternative<AgentMessage>(record.event) && T && !thread.turnOpen) applyIt = false;
            else if (!R || (T && R == T)) applyIt = true;
            else applyIt = std::holds_alternative<TaskStarted>(record.event) && !thread.turnOpen;
        }
        if (!applyIt) return;
        if (live) record.timestamp = at;

        if (!thread.applyRolloutRecord(record, at)) return;
        Date eventTime = record.timestamp.value_or(at);
        if (at < eventTime) eventTime = at;
        if (!sawRollout && !thread.lastHookAt) lastEventAt = eventTime;
        else if (lastEventAt < eventTime) lastEventAt = eventTime;
        sawRollout = true;
        if (auto title = payload::string(envelope, "session_title")) thread.dbTitle = title;
        if (auto model = payload::string(envelope, "model")) thread.dbModel = model;
        if (auto cwd = payload::string(envelope, "cwd")) thread.dbCwd = cwd;
        return;
    }

    HookEvent copy = event;
    if (copy.agent.rawValue == "zcode" && copy.name.rawValue == "PostToolUseFailure") copy.name = HookEventName("PostToolUse");
    auto turnID = payload::nonEmptyString(copy.payload, "turn_id");
    if (copy.name.rawValue == "Stop" && !thread.turnOpen && turnID &&
        std::find(thread.turns.begin(), thread.turns.end(), *turnID) == thread.turns.end()) {
        HookEvent prompt = copy;
        prompt.name = HookEventName("UserPromptSubmit");
        thread.applyHook(prompt, at);
    }
    if (!thread.applyHook(copy, at)) return;
    if (lastEventAt < at) lastEventAt = at;
    if (auto cwd = payload::nonEmptyString(copy.payload, "cwd")) thread.contextCwd = cwd;
    if (auto model = payload::nonEmptyString(copy.payload, "model")) thread.contextModel = model;
    if (auto title = payload::nonEmptyString(copy.payload, "session_title")) thread.dbTitle = title;
    const std::string& name = copy.name.rawValue;
    if (name == "SessionStart") sawStart = true;
    if (name == "UserPromptSubmit" || name == "PreToolUse" || name == "Stop") thread.everStarted = true;
}

DerivedActivity RemoteCodexSession::presentedActivity(Date now, bool hostDisconnected, const SessionTimings& timings,
                                                      bool includeHookPermission) const {
    using A = SessionActivity;
    CodexThreadState running = thread;
    running.nativeEngineRunning = true;
    DerivedActivity presentation =
        running.presentedActivity(CodexEngineStatus{true, std::nullopt}, now, timings, includeHookPermission);
    double age = now.timeIntervalSince(lastEventAt);
    if (hostDisconnected) {
        if (presentation.activity == A::waitingPermission || presentation.activity == A::waitingQuestion ||
            presentation.activity == A::error)
            return presentation;
        return {A::offline, std::nullopt, "host disconnected"};
    }
    if (age > timings.staleIdleAfter) return {A::offline, std::nullopt, "no recent events"};
    if ((thread.isWorking() || thread.hookCompacting) && age > timings.staleBusyAfter)
        return {A::offline, std::nullopt, "no recent events"};
    if (sawStart && !thread.everStarted && age < timings.startingWindow) return {A::starting};
    return presentation;
}

}  // namespace vazadar
