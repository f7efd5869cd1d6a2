#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"

#include <algorithm>
#include <ctime>

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"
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
    // Command labels and tool calls belong to the local rollout reader.
    return CodexRolloutEvents::Activity{};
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

CodexThreadKind CodexThreadKind::fromSource(const JSONValue* source, const JSONValue* threadSource) {
    CodexThreadKind kind = fromSource(source);
    if (kind.user() && threadSource && !threadSource->isNull() && threadSource->stringValue() != "user") return {};
    return kind;
}

std::optional<Date> parseCodexTimestamp(std::string_view t) {
    if (t.size() != 24) return std::nullopt;
    auto digit = [&](size_t i) { return t[i] >= '0' && t[i] <= '9'; };
    for (size_t i = 0; i < 24; ++i) {
        bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16 || i == 19 || i == 23;
        if (!separator && !digit(i)) return std::nullopt;
    }
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.' || t[23] != 'Z')
        return std::nullopt;
    auto number = [&](size_t from, size_t count) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    int year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2),
        second = number(17, 2), millis = number(20, 3);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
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
    } else if (type == "response_item" && payloadValue) {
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
