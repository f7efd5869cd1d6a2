#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTail.hpp"

namespace vazadar {

std::optional<ClaudeTranscript::Snapshot> ClaudeTranscriptReader::snapshot(const std::filesystem::path& transcript) {
    const std::string key = transcript.native();
    ++workCounts_.revisionChecks;
    auto before = SessionFileRevision::read(transcript, false);
    if (!before) {
        entries_.erase(key);
        return std::nullopt;
    }
    if (auto it = entries_.find(key); it != entries_.end() && it->second.revision == *before) {
        ++workCounts_.cacheHits;
        return it->second.snapshot;
    }

    ++workCounts_.tailReads;
    auto lines = ClaudeTranscript::tailLines(transcript, ClaudeTranscript::snapshotWindowBytes);
    if (!lines) {
        entries_.erase(key);
        return std::nullopt;
    }
    int64_t parsed = 0;
    auto snapshot = ClaudeTranscript::snapshotFromLines(*lines, parsed);
    workCounts_.parsedLines += parsed;

    auto after = SessionFileRevision::read(transcript, false);
    if (after && *after == *before) {
        if (!entries_.empty() && !entries_.contains(key) && entries_.size() >= maximumEntries) entries_.clear();
        entries_[key] = Entry{*before, snapshot};
    } else {
        entries_.erase(key);
    }
    return snapshot;
}

std::vector<ClaudeTranscript::RestoredSubagent> ClaudeTranscriptReader::restoreSubagents(
    const std::string& sessionID, const std::filesystem::path& configDirectory, Date now, double window) {
    return ClaudeTranscript::restoreSubagents(sessionID, configDirectory, now, window);
}

}  // namespace vazadar
