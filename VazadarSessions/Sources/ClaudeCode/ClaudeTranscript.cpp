#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscript.hpp"

#include "VazadarSessions/Sources/ClaudeCode/ClaudeAssistantJSON.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeJSON.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::ClaudeTranscript {

namespace {

constexpr std::string_view assistantNeedle = "\"assistant\"";
constexpr std::string_view customTitleNeedle = "\"custom-title\"";
constexpr std::string_view aiTitleNeedle = "\"ai-title\"";

uint64_t processStableHash(std::string_view text) {
    Hasher h;
    h.combine(text);
    return h.finalize();
}

TitleMatch titleRecord(std::string_view line, std::string_view needle, std::string_view type, std::string_view key) {
    TitleMatch match;
    if (!claudejson::containsBytes(line, needle)) return match;
    match.passedPreTest = true;
    auto json = claudejson::decode(line);
    if (!json || !claudejson::stringMemberEquals(*json, "type", type)) return match;
    match.isRecord = true;
    if (const std::string* title = claudejson::stringMember(*json, key))
        match.title = std::string(unicode::trimWhitespaceAndNewlines(*title));
    return match;
}

}  // namespace

bool passesAssistantPreTest(std::string_view line) { return claudejson::containsBytes(line, assistantNeedle); }

std::optional<AssistantRecord> assistantRecordFromJSON(const JSON& json) {
    if (!claudejson::stringMemberEquals(json, "type", "assistant")) return std::nullopt;
    const JSON* message = member(json, "message");
    if (!message) return std::nullopt;
    const JSON* content = claudejson::arrayMember(*message, "content");
    if (!content) return std::nullopt;

    AssistantRecord record;
    std::string joined;
    bool firstText = true;
    std::string thinking;
    bool firstThinking = true;
    for (const JSON& block : *content) {
        const std::string* type = claudejson::stringMember(block, "type");
        if (!type) continue;
        if (*type == "text") {
            if (const std::string* t = claudejson::stringMember(block, "text")) {
                if (!firstText) joined += '\n';
                joined += *t;
                firstText = false;
            }
        } else if (*type == "thinking") {
            if (const std::string* t = claudejson::stringMember(block, "thinking")) {
                auto trimmed = unicode::trimWhitespaceAndNewlines(*t);
                if (trimmed.empty()) continue;
                if (!firstThinking) thinking += '\n';
                thinking += trimmed;
                firstThinking = false;
            }
        } else if (*type == "tool_use") {
            const std::string* id = claudejson::stringMember(block, "id");
            if (!id) continue;
            const std::string* name = claudejson::stringMember(block, "name");
            record.toolUses.push_back(ToolUse{*id, name ? *name : std::string("Tool")});
        }
    }
    std::string trimmedText(unicode::trimWhitespaceAndNewlines(joined));
    if (!trimmedText.empty()) record.text = trimmedText;
    if (record.text) record.visibleText = record.text;
    else if (!thinking.empty()) record.visibleText = thinking;

    std::string key;
    const std::string* uuid = claudejson::stringMember(json, "uuid");
    const std::string* messageID = claudejson::stringMember(*message, "id");
    if (uuid && !uuid->empty()) key = *uuid;
    else if (messageID && !messageID->empty()) key = *messageID;
    else key = std::to_string(processStableHash(trimmedText));
    record.id = "tx:" + key;

    if (const std::string* stop = claudejson::stringMember(*message, "stop_reason")) record.stopReason = *stop;
    return record;
}

std::optional<AssistantRecord> AssistantRecord::fromLine(std::string_view line, const std::function<void()>& onCandidate) {
    if (!passesAssistantPreTest(line)) return std::nullopt;
    if (onCandidate) onCandidate();
    auto json = claudejson::decode(line);
    if (!json) return std::nullopt;
    return assistantRecordFromJSON(*json);
}

TitleMatch customTitleRecord(std::string_view line) { return titleRecord(line, customTitleNeedle, "custom-title", "customTitle"); }

TitleMatch aiTitleRecord(std::string_view line) { return titleRecord(line, aiTitleNeedle, "ai-title", "aiTitle"); }

}  // namespace vazadar::ClaudeTranscript
