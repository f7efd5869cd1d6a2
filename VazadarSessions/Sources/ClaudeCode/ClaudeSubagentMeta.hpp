#pragma once
// Subagent meta files beside the subagent transcripts, display labels cleaned for keys and
// tiles, and short model names.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

// Drops bidi and format controls, turns other control characters into spaces, folds
// whitespace and cuts to 80 characters; absent when nothing is left or not a string.
std::optional<std::string> sanitizedLabel(const JSONValue& value);
std::optional<std::string> sanitizedLabel(const JSON& value);
std::optional<std::string> sanitizedLabelText(std::string_view text);

inline constexpr std::array<std::string_view, 2> genericAgentTypes = {"general-purpose", "workflow-subagent"};
bool isGenericAgentType(std::string_view agentType);

struct ClaudeSubagentMeta {
    static constexpr size_t maximumFileBytes = 65'536;

    std::optional<std::string> description;
    std::optional<std::string> agentType;  // unchanged, not cleaned
    std::optional<std::string> model;
    std::optional<std::string> workflowPhase;
    std::optional<std::string> workflowRunID;  // the run folder the file was found in

    bool operator==(const ClaudeSubagentMeta&) const = default;

    static std::optional<ClaudeSubagentMeta> fromData(std::string_view data, std::optional<std::string> workflowRunID);
    // The direct meta file first, then the run folders in name order.
    static std::optional<ClaudeSubagentMeta> load(std::string_view agentID, const std::filesystem::path& sessionDirectory);
    // agent-{id}.meta.json read when it is a regular file of at most 64 KiB.
    static std::optional<ClaudeSubagentMeta> loadFile(const std::filesystem::path& metaFile, std::optional<std::string> workflowRunID);
};

// "claude-opus-4-1" gives "Opus"; absent when no "-" piece is letters only.
std::optional<std::string> claudeModelDisplayName(const std::optional<std::string>& model);

}  // namespace vazadar
