#pragma once
// A session's live subagents rebuilt from Claude Code's files alone.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar::ClaudeTranscript {

struct RestoredSubagent {
    std::string id;
    std::optional<std::string> agentType;
    std::optional<std::string> workflowRunID;
    std::optional<ClaudeSubagentMeta> meta;
    std::optional<std::string> openTool;
    std::optional<std::string> openToolID;
    std::optional<std::string> latestText;  // at most 2,048 bytes
    Date lastSeen;

    bool operator==(const RestoredSubagent&) const = default;
};

// The live subagents of a session, rebuilt from disk alone, ordered by identifier.
std::vector<RestoredSubagent> restoreSubagents(const std::string& sessionID, const std::filesystem::path& configDirectory,
                                               Date now, double window);

}  // namespace vazadar::ClaudeTranscript
