#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"

#include <algorithm>
#include <ctime>

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/InternetDateTime.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Sources/Codex/CodexToolLabels.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

constexpr size_t messageLimit = 2048;
constexpr size_t errorLimit = 60;

std::optional<std::string> nonEmpty(const JSONValue* value, std::string_view key) {
    if (!value) return std::nullopt;
    return payload::nonEmptyString(*value, key);
}

bool isTrimmedBlank(char32_t c) {
    // Unicode space separators and the tab; line ends are not trimmed.
    return c == U'\t' || (unicode::isWhitespaceOrNewline(c) && !unicode::isNewline(c) && c != U'\v' && c != U'\f');
}

std::string trimBlanks(std::string_view text) {
    std::u32string cps = unicode::decodeUTF8(text);
    size_t b = 0, e = cps.size();
    while (b < e && isTrimmedBlank(cps[b])) ++b;
    while (e > b && isTrimmedBlank(cps[e - 1])) --e;
    return unicode::encodeUTF8(std::u32string_view(cps).substr(b, e - b));
}

std::optional<std::string> errorInfo(const JSONValue* error) {
    if (!error || error->isNull()) return std::nullopt;
    const JSONValue* info = error->member("codex_error_info");
    if (info) {
        if (const auto* object = info->objectValue(); object && !object->empty()) {
            std::string first;
            bool have = false;
            for (const auto& [name, value] : *object)
                if (!have || name < first) {
                    first = name;
                    have = true;
                }
            return truncatedToUTF8Bytes(first, errorLimit);
        }
        if (auto text = info->stringValue(); text && !text->empty()) return truncatedToUTF8Bytes(*text, errorLimit);
    }
    return std::string("error");
}

CodexRolloutEvent completedItem(const JSONValue* item) {
    auto type = item ? payload::string(*item, "type") : std::nullopt;
    if (type == "AgentMessage") {
        std::string joined;
        if (const JSONValue* content = item->member("content"); content && content->arrayValue()) {
            for (const auto& element : *content->arrayValue())
                if (auto text = payload::string(element, "text")) joined += *text;
        }
        if (joined.empty()) return CodexRolloutEvents::Activity{};
        std::string id = payload::nonEmptyString(*item, "id")
                             .value_or("codex:" + std::to_string(static_cast<int64_t>(hashValue(joined))));
        return CodexRolloutEvents::AgentMessage{std::move(id), tailTruncatedToUTF8Bytes(joined, messageLimit)};
    }
    if (type == "CommandExecution") return CodexRolloutEvents::CommandCompleted{codexCommandLabel(*item)};
    return CodexRolloutEvents::Activity{};
}

CodexRolloutEvent responseItem(const JSONValue* payloadValue) {
    auto type = payloadValue ? payload::string(*payloadValue, "type") : std::nullopt;
    if (!type) return CodexRolloutEvents::Activity{};
    auto callID = nonEmpty(payloadValue, "call_id");
    if (*type == "custom_tool_call" || *type == "function_call" || *type == "local_shell_call") {
        if (!callID) return CodexRolloutEvents::Activity{};
        std::string name = payload::string(*payloadValue, "name").value_or("tool");
        auto ns = nonEmpty(payloadValue, "namespace");
        CodexRolloutEvents::ToolStarted started;
        started.callID = *callID;
        started.label = codexToolLabel(name, ns);
        started.kind = *type == "local_shell_call" ? ToolKind::shell
                                                   : toolKindFor(name, ns ? std::optional<std::string_view>(*ns) : std::nullopt);
        started.blocksOnUser = name == "request_user_input";
        if (name.starts_with("request_user_input")) {
            started.question = codexQuestionTitle(payloadValue->member("arguments"));
            started.questions = codexQuestionSpecs(payloadValue->member("arguments"));
        }
        return started;
    }
    if (*type == "custom_tool_call_output" || *type == "function_call_output" || *type == "local_shell_call_output") {
        if (!callID) return CodexRolloutEvents::Activity{};
        return CodexRolloutEvents::ToolFinished{*callID};
    }
    return CodexRolloutEvents::Activity{};
}

bool digitsAt(std::string_view t, size_t from, size_t count) {
    if (from + count > t.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

int numberAt(std::string_view t, size_t from, size_t count) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) v = v * 10 + (t[i] - '0');
    return v;
}

CodexRolloutEvent eventMessage(const JSONValue* payloadValue) {
    auto type = payloadValue ? payload::string(*payloadValue, "type") : std::nullopt;
    if (!type) return CodexRolloutEvents::Activity{};
    auto turnID = nonEmpty(payloadValue, "turn_id");
    if (*type == "task_started") return CodexRolloutEvents::TaskStarted{turnID};
    if (*type == "task_complete") {
        auto last = nonEmpty(payloadValue, "last_agent_message");
        if (last) last = tailTruncatedToUTF8Bytes(*last, messageLimit);
        return CodexRolloutEvents::TaskComplete{turnID, last, errorInfo(payloadValue->member("error"))};
    }
    if (*type == "turn_aborted") return CodexRolloutEvents::TurnAborted{turnID, nonEmpty(payloadValue, "reason")};
    if (*type == "item_completed") return completedItem(payloadValue->member("item"));
    return CodexRolloutEvents::Activity{};
}

}  // namespace

CodexThreadKind CodexThreadKind::fromSource(const JSONValue* source) {
    if (!source) return {};
    if (source->objectValue()) {
        const JSONValue* subagent = source->member("subagent");
        const JSONValue* spawn = subagent ? subagent->member("thread_spawn") : nullptr;
        if (!subagent || !spawn) return {};
        return CodexThreadKind{Subagent{payload::nonEmptyString(*spawn, "parent_thread_id")}};
    }
    if (auto text = source->stringValue()) {
        std::string trimmed = trimBlanks(*text);
        if (trimmed.starts_with("{")) {
            if (auto decoded = JSONValue::decode(trimmed)) return fromSource(&*decoded);
        }
        if (!trimmed.empty()) return CodexThreadKind{User{trimmed}};
        return {};
    }
    return {};
}

bool CodexThreadKind::isFirstParty(const std::optional<std::string>& originator) const {
    const User* u = user();
    if (!u) return false;
    if (u->source == "exec" || u->source == "cli") return true;
    if (originator) return *originator == "codex-tui" || *originator == "codex-app" || *originator == "Codex Desktop";
    return u->source == "vscode";
}

CodexThreadKind CodexThreadKind::fromSource(const JSONValue* source, const JSONValue* threadSource) {
    CodexThreadKind kind = fromSource(source);
    if (kind.user() && threadSource && !threadSource->isNull() && threadSource->stringValue() != "user") return {};
    return kind;
}

std::optional<Date> parseCodexTimestamp(std::string_view t) {
    // Fast form "2025-01-02T03:04:05.678Z": fixed byte positions and one timegm call; a
    // string of that shape and in range is never tried with the slower forms.
    bool shape = t.size() == 24 && t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' && t[16] == ':' &&
                 t[19] == '.' && t[23] == 'Z' && digitsAt(t, 0, 4) && digitsAt(t, 5, 2) && digitsAt(t, 8, 2) &&
                 digitsAt(t, 11, 2) && digitsAt(t, 14, 2) && digitsAt(t, 17, 2) && digitsAt(t, 20, 3);
    if (shape) {
        int year = numberAt(t, 0, 4), month = numberAt(t, 5, 2), day = numberAt(t, 8, 2), hour = numberAt(t, 11, 2),
            minute = numberAt(t, 14, 2), second = numberAt(t, 17, 2), millis = numberAt(t, 20, 3);
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60) {
            struct tm fields{};
            fields.tm_year = year - 1900;
            fields.tm_mon = month - 1;
            fields.tm_mday = day;
            fields.tm_hour = hour;
            fields.tm_min = minute;
            fields.tm_sec = second;
            time_t seconds = ::timegm(&fields);
            if (seconds == static_cast<time_t>(-1)) return std::nullopt;
            return Date::fromUnix(static_cast<double>(seconds) + millis / 1000.0);
        }
    }
    return parseInternetDateTime(t);
}

CodexRolloutRecord CodexRolloutRecord::fromObject(const JSONValue& object) {
    CodexRolloutRecord record;
    if (!object.objectValue()) return record;
    if (auto text = payload::string(object, "timestamp")) record.timestamp = parseCodexTimestamp(*text);
    record.ordinal = payload::integer(object, "ordinal");
    const JSONValue* payloadValue = object.member("payload");
    auto type = payload::string(object, "type");
    if (type == "session_meta") {
        if (auto id = nonEmpty(payloadValue, "id")) {
            CodexThreadMeta meta{*id, nonEmpty(payloadValue, "cwd"), nonEmpty(payloadValue, "originator"),
                                 CodexThreadKind::fromSource(payloadValue->member("source"), payloadValue->member("thread_source")),
                                 nonEmpty(payloadValue, "cli_version")};
            record.event = CodexRolloutEvents::SessionMeta{std::move(meta)};
        }
    } else if (type == "turn_context") {
        record.event = CodexRolloutEvents::TurnContext{nonEmpty(payloadValue, "cwd"), nonEmpty(payloadValue, "model")};
    } else if (type == "event_msg") {
        record.event = eventMessage(payloadValue);
    } else if (type == "response_item") {
        record.event = responseItem(payloadValue);
    }
    if (type == "response_item" && payloadValue) {
        auto name = payload::string(*payloadValue, "name");
        if (name && name->starts_with("request_user_input")) {
            if (auto arguments = payload::string(*payloadValue, "arguments")) {
                if (auto decoded = JSONValue::decode(*arguments)) record.requestText = jsonPlainText(*decoded);
            }
        }
    }
    return record;
}

}  // namespace vazadar
