#include "VazadarSessions/Sources/Codex/CodexRolloutLineKey.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

constexpr std::string_view typeMarker = "\"type\":\"";
constexpr std::string_view timestampMarker = "\"timestamp\":\"";
constexpr std::string_view payloadMarker = ",\"payload\":{\"type\":\"";

struct Quoted {
    std::string value;
    size_t end = 0;  // just after the closing quote
};

// The quoted value after the first marker at or after `from`; nothing when it has no closing
// quote within the examined bytes or holds a backslash.
std::optional<Quoted> quotedAfter(std::string_view bytes, std::string_view marker, size_t from) {
    size_t at = bytes.find(marker, from);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at + marker.size();
    size_t close = bytes.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view value = bytes.substr(start, close - start);
    if (value.find('\\') != std::string_view::npos) return std::nullopt;
    std::string text = unicode::isValidUTF8(value) ? std::string(value) : unicode::encodeUTF8(unicode::decodeUTF8(value));
    return Quoted{std::move(text), close + 1};
}

}  // namespace

std::optional<CodexRolloutLineKey> codexRolloutLineKey(std::string_view line) {
    std::string_view bytes = line.substr(0, std::min(line.size(), codexRolloutPrescanBytes));
    auto type = quotedAfter(bytes, typeMarker, 0);
    if (!type) return std::nullopt;
    CodexRolloutLineKey result;
    if (auto stamp = quotedAfter(bytes, timestampMarker, 0)) result.timestamp = parseCodexTimestamp(stamp->value);
    result.key = type->value;
    if (bytes.substr(type->end).starts_with(payloadMarker)) {
        if (auto inner = quotedAfter(bytes, payloadMarker, type->end)) result.key += "/" + inner->value;
    }
    return result;
}

const std::unordered_set<std::string>& codexRolloutActivityOnlyKinds() {
    static const std::unordered_set<std::string> kinds{
        "response_item/message", "response_item/reasoning", "response_item/compaction",
        "response_item/agent_message", "event_msg/token_count", "compacted",
        "token_usage_record", "world_state", "inter_agent_communication_metadata",
    };
    return kinds;
}

std::optional<CodexRolloutRecord> decodeCodexRolloutLine(std::string_view line) {
    if (auto key = codexRolloutLineKey(line); key && codexRolloutActivityOnlyKinds().contains(key->key)) {
        CodexRolloutRecord record;
        record.timestamp = key->timestamp;
        return record;
    }
    auto decoded = JSONValue::decode(line);
    if (!decoded || !decoded->objectValue()) return std::nullopt;
    return CodexRolloutRecord::fromObject(*decoded);
}

}  // namespace vazadar
