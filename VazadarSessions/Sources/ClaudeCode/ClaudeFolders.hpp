#pragma once
// Claude Code's configuration folder, session transcripts and transcript evidence.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentLifecycle.hpp"

namespace vazadar {

// "CLAUDE_CONFIG_DIR" when set and not empty (used unchanged), else {home}/.claude.
std::filesystem::path claudeConfigDirectory(const std::map<std::string, std::string>& environment, const std::filesystem::path& home);
// The same from this process's environment and $HOME.
std::filesystem::path claudeConfigDirectoryFromProcess();

// {config}/projects/{project}/{session}.jsonl of the first project folder (listing order)
// that holds it.
std::optional<std::filesystem::path> claudeTranscriptURL(std::string_view sessionID, const std::filesystem::path& configDirectory);

namespace ClaudeTranscript {

// Whether the newest assistant or user record of the transcript's last MiB shows a finished
// turn. With `interruptionsOnly` only an interruption marker counts as finished.
ClaudeSubagentLifecycle::Evidence transcriptEvidence(const std::filesystem::path& transcript, const std::optional<std::string>& agentID,
                                                     bool interruptionsOnly);

}  // namespace ClaudeTranscript

}  // namespace vazadar
