#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"

#include <algorithm>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeStrings.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeJSON.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr size_t labelLimit = 80;

bool isDroppedControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

std::optional<std::string> labelMember(const JSON& object, std::string_view key) {
    const JSON* m = member(object, key);
    return m ? sanitizedLabel(*m) : std::nullopt;
}

bool isLettersOnly(std::string_view piece) {
    if (piece.empty()) return false;
    for (char32_t c : unicode::decodeUTF8(piece))
        if (!unicode::isLetter(c)) return false;
    return true;
}

}  // namespace

std::optional<std::string> sanitizedLabelText(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char32_t c : unicode::decodeUTF8(text)) {
        if (isDroppedControl(c)) continue;
        if (unicode::isControl(c)) c = U' ';
        unicode::appendUTF8(cleaned, c);
    }
    std::string folded = singleLine(cleaned, labelLimit);
    if (folded.empty()) return std::nullopt;
    return folded;
}

std::optional<std::string> sanitizedLabel(const JSON& value) {
    if (!value.is_string()) return std::nullopt;
    return sanitizedLabelText(value.get_ref<const std::string&>());
}

std::optional<std::string> sanitizedLabel(const JSONValue& value) {
    auto text = value.stringValue();
    if (!text) return std::nullopt;
    return sanitizedLabelText(*text);
}

bool isGenericAgentType(std::string_view agentType) {
    return std::find(genericAgentTypes.begin(), genericAgentTypes.end(), agentType) != genericAgentTypes.end();
}

std::optional<ClaudeSubagentMeta> ClaudeSubagentMeta::fromData(std::string_view data, std::optional<std::string> workflowRunID) {
    if (data.size() > maximumFileBytes) return std::nullopt;
    auto json = claudejson::decode(data);
    if (!json || !json->is_object()) return std::nullopt;
    ClaudeSubagentMeta meta;
    meta.description = labelMember(*json, "description");
    if (const std::string* type = claudejson::stringMember(*json, "agentType"); type && !type->empty()) meta.agentType = *type;
    meta.model = labelMember(*json, "model");
    meta.workflowPhase = labelMember(*json, "workflowPhase");
    meta.workflowRunID = std::move(workflowRunID);
    return meta;
}

std::optional<ClaudeSubagentMeta> ClaudeSubagentMeta::loadFile(const std::filesystem::path& metaFile, std::optional<std::string> workflowRunID) {
    auto data = readSmallRegularFile(metaFile, maximumFileBytes);
    if (!data) return std::nullopt;
    return fromData(*data, std::move(workflowRunID));
}

std::optional<ClaudeSubagentMeta> ClaudeSubagentMeta::load(std::string_view agentID, const std::filesystem::path& sessionDirectory) {
    if (agentID.empty() || agentID.front() == '.' || agentID.find('/') != std::string_view::npos ||
        agentID.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!isDirectory(sessionDirectory)) return std::nullopt;
    auto subagents = sessionDirectory / "subagents";
    if (!isDirectory(subagents)) return std::nullopt;
    const std::string file = "agent-" + std::string(agentID) + ".meta.json";
    if (auto meta = loadFile(subagents / file, std::nullopt)) return meta;

    auto workflows = subagents / "workflows";
    if (!isDirectory(workflows)) return std::nullopt;
    auto names = directoryEntryNames(workflows);
    claudestrings::sortCanonically(names);
    for (const auto& name : names) {
        if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) continue;
        auto run = workflows / name;
        if (!isDirectory(run)) continue;
        if (auto meta = loadFile(run / file, name)) return meta;
    }
    return std::nullopt;
}

std::optional<std::string> claudeModelDisplayName(const std::optional<std::string>& model) {
    if (!model) return std::nullopt;
    std::string_view rest = *model;
    if (auto bracket = rest.find('['); bracket != std::string_view::npos) rest = rest.substr(0, bracket);
    if (rest.starts_with("claude-")) rest.remove_prefix(7);
    while (!rest.empty()) {
        size_t dash = rest.find('-');
        std::string_view piece = rest.substr(0, dash);
        rest = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);
        if (!isLettersOnly(piece)) continue;
        auto first = unicode::prefixGraphemes(piece, 1);
        return unicode::uppercased(first) + std::string(piece.substr(first.size()));
    }
    return std::nullopt;
}

}  // namespace vazadar
