#pragma once
// Names of Claude Code workflow runs: from the run file, the workflow script's exported meta
// object, or the session transcript where the launching tool call left them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFileAccess.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

inline constexpr uint64_t workflowRunFileLimit = 1'048'576;
inline constexpr uint64_t workflowScriptFileLimit = 1'048'576;
inline constexpr size_t workflowScriptPrefixBytes = 8'192;
inline constexpr uint64_t workflowTranscriptLimit = 1'073'741'824;
inline constexpr uint64_t workflowTranscriptLineLimit = 4'194'304;

// The only entry point. Script paths named in the transcript are opened only under the
// session's working folder (given, else the record's "cwd") or the Claude config folder.
std::optional<std::string> claudeWorkflowName(std::string_view runID, const std::filesystem::path& sessionDirectory,
                                              const std::optional<std::filesystem::path>& workingDirectory = std::nullopt);

std::optional<std::string> workflowNameFromRunFile(std::string_view runID, const std::filesystem::path& sessionDirectory);
std::optional<std::string> workflowNameFromTranscript(std::string_view runID, const std::filesystem::path& sessionDirectory,
                                                      const std::optional<std::filesystem::path>& workingDirectory = std::nullopt);
// Reads the first 8 KiB of an absolute script path lying under one of `allowedRoots`,
// never under /proc, /sys or /dev, without following any link below the root.
std::optional<std::string> workflowNameFromScript(std::string_view path, const std::vector<std::filesystem::path>& allowedRoots);
// The name of the script's exported meta object, searched in its first 8 KiB.
std::optional<std::string> scriptMetaName(std::string_view script);
// The rest of the first line beginning with "Script file: ", trimmed of blanks.
std::optional<std::string> scriptFilePath(std::string_view text);

// Searches a file in bounded chunks (never mapped: a file truncated while mapped would
// fault); patterns spanning two chunks are found through an overlap.
class ChunkedFileSearch {
public:
    static constexpr size_t defaultChunkBytes = 1 << 20;

    ChunkedFileSearch(const ReadHandle& handle, uint64_t size, size_t chunkBytes = defaultChunkBytes)
        : handle_(handle), size_(size), chunkBytes_(chunkBytes) {}

    uint64_t size() const { return size_; }

    struct LineRange {
        uint64_t begin = 0;  // just after the line feed before the match, or 0
        uint64_t end = 0;    // the next line feed at or after the match, or the end
        bool longerThan(uint64_t limit) const { return end - begin > limit; }
        bool operator==(const LineRange&) const = default;
    };

    // The first occurrence at or after `from`.
    std::optional<uint64_t> find(std::string_view pattern, uint64_t from);
    // The line holding the first occurrence at or after `from`. A begin further back than
    // `maximumLineBytes` is not looked for: the range then starts exactly that far back
    // plus one, which is enough to tell the line is too long.
    std::optional<LineRange> lineRange(std::string_view pattern, uint64_t from, uint64_t maximumLineBytes);
    std::optional<std::string> read(uint64_t begin, uint64_t end) const;

private:
    const ReadHandle& handle_;
    uint64_t size_;
    size_t chunkBytes_;
    std::string buffer_;
};

// The "input" of the assistant tool call block with this id, searched from the start.
std::optional<JSON> toolUseInput(std::string_view id, ChunkedFileSearch& transcript);

}  // namespace vazadar
