#pragma once
// Cached snapshots of Claude Code session transcripts: the newest assistant text and the
// session's titles, re-read only when the file's stat identity changes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentRestoration.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscript.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/SessionFileRevision.hpp"

namespace vazadar {

class ClaudeTranscriptReader {
public:
    static constexpr size_t maximumEntries = 128;

    struct WorkCounts {
        int64_t revisionChecks = 0;
        int64_t tailReads = 0;
        int64_t parsedLines = 0;
        int64_t cacheHits = 0;
        bool operator==(const WorkCounts&) const = default;
    };

    // The session snapshot of a transcript; absent when the file is missing, not a regular
    // file (a link counts as not regular) or unreadable.
    std::optional<ClaudeTranscript::Snapshot> snapshot(const std::filesystem::path& transcript);

    const WorkCounts& workCounts() const { return workCounts_; }
    size_t entryCount() const { return entries_.size(); }
    bool hasEntry(const std::filesystem::path& transcript) const { return entries_.contains(transcript.native()); }
    void removeEntry(const std::filesystem::path& transcript) { entries_.erase(transcript.native()); }

    // The live subagents of a session, rebuilt from disk alone, ordered by identifier.
    static std::vector<ClaudeTranscript::RestoredSubagent> restoreSubagents(const std::string& sessionID,
                                                                            const std::filesystem::path& configDirectory, Date now,
                                                                            double window);

private:
    struct Entry {
        SessionFileRevision revision;
        ClaudeTranscript::Snapshot snapshot;
    };

    std::unordered_map<std::string, Entry> entries_;
    WorkCounts workCounts_;
};

}  // namespace vazadar
