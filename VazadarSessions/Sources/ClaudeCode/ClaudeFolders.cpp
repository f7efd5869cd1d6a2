#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"

#include <cstdlib>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeAssistantJSON.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeStrings.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeJSON.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTail.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

std::filesystem::path claudeConfigDirectory(const std::map<std::string, std::string>& environment, const std::filesystem::path& home) {
    auto it = environment.find("CLAUDE_CONFIG_DIR");
    if (it != environment.end() && !it->second.empty()) return std::filesystem::path(it->second);
    return home / ".claude";
}

std::filesystem::path claudeConfigDirectoryFromProcess() {
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv("CLAUDE_CONFIG_DIR")) environment["CLAUDE_CONFIG_DIR"] = value;
    const char* home = std::getenv("HOME");
    return claudeConfigDirectory(environment, home ? std::filesystem::path(home) : std::filesystem::path("/"));
}

std::optional<std::filesystem::path> claudeTranscriptURL(std::string_view sessionID, const std::filesystem::path& configDirectory) {
    if (!isSafePathComponent(sessionID)) return std::nullopt;
    auto projects = configDirectory / "projects";
    if (!isDirectory(projects)) return std::nullopt;
    const std::string file = std::string(sessionID) + ".jsonl";
    for (const auto& name : directoryEntryNames(projects)) {
        auto project = projects / name;
        if (!isDirectory(project)) continue;
        auto candidate = project / file;
        if (regularFileAttributes(candidate)) return candidate;
    }
    return std::nullopt;
}

namespace ClaudeTranscript {

namespace {

using Evidence = ClaudeSubagentLifecycle::Evidence;

constexpr std::string_view interruptedMarker = "[Request interrupted by user]";
constexpr std::string_view interruptedForToolMarker = "[Request interrupted by user for tool use]";

// The deciding answer of a user record.
Evidence userRecordEvidence(const JSON& line, bool interruptionsOnly) {
    const JSON* message = member(line, "message");
    const JSON* content = message ? member(*message, "content") : nullptr;
    std::optional<std::string> text;
    if (content && content->is_array()) {
        std::string joined;
        bool first = true;
        for (const JSON& block : *content) {
            if (!claudejson::stringMemberEquals(block, "type", "text")) continue;
            const std::string* t = claudejson::stringMember(block, "text");
            if (!t) continue;
            if (!first) joined += '\n';
            joined += *t;
            first = false;
        }
        text = std::move(joined);
    } else if (content && content->is_string()) {
        text = content->get<std::string>();
    }
    if (text && (*text == interruptedMarker || *text == interruptedForToolMarker)) return Evidence::completed;
    if (!interruptionsOnly && content && content->is_array()) {
        bool hasToolResult = false;
        for (const JSON& block : *content)
            if (claudejson::stringMemberEquals(block, "type", "tool_result")) hasToolResult = true;
        const JSON* endsTurn = member(line, "toolEndsTurn");
        if (hasToolResult && endsTurn && endsTurn->is_boolean() && endsTurn->get<bool>()) return Evidence::completed;
    }
    return Evidence::running;
}

}  // namespace

Evidence transcriptEvidence(const std::filesystem::path& transcript, const std::optional<std::string>& agentID, bool interruptionsOnly) {
    if (!regularFileAttributes(transcript)) return Evidence::unknown;
    auto lines = tailLines(transcript, evidenceWindowBytes);
    if (!lines) return Evidence::unknown;
    for (auto it = lines->rbegin(); it != lines->rend(); ++it) {
        // Only lines holding a quoted record type can decide.
        const bool assistantCandidate = passesAssistantPreTest(*it);
        if (!assistantCandidate && !claudejson::containsBytes(*it, "\"user\"")) continue;
        auto json = claudejson::decode(*it);
        if (agentID && json) {
            const std::string* lineAgent = claudejson::stringMember(*json, "agentId");
            if (lineAgent && !claudestrings::sameText(*lineAgent, *agentID)) continue;
        }
        if (json && assistantCandidate) {
            if (auto record = assistantRecordFromJSON(*json)) {
                bool finished = !interruptionsOnly && record->stopReason == "end_turn" && record->toolUses.empty();
                return finished ? Evidence::completed : Evidence::running;
            }
        }
        if (!json || !claudejson::stringMemberEquals(*json, "type", "user")) continue;
        return userRecordEvidence(*json, interruptionsOnly);
    }
    return Evidence::unknown;
}

}  // namespace ClaudeTranscript

}  // namespace vazadar
