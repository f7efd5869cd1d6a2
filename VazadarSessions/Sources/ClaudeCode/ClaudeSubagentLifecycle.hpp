#pragma once
// Follows the journals of Claude Code workflow runs by incremental tail reads and tells,
// for one subagent, whether it is running, completed or unknown.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class ReadHandle;

class ClaudeSubagentLifecycle {
public:
    enum class Evidence { unknown, running, completed };

    static constexpr size_t maximumChunkBytes = 262'144;
    static constexpr size_t maximumLineBytes = 1'048'576;
    static constexpr size_t maximumAgentsPerJournal = 4'096;
    static constexpr size_t leadingBytes = 4'096;
    static constexpr size_t trailingBytes = 128;
    static constexpr double unforcedReadPause = 1.0;

    ClaudeSubagentLifecycle() = default;
    // A clock other than the wall clock, for tests.
    explicit ClaudeSubagentLifecycle(std::function<Date()> clock) : clock_(std::move(clock)) {}

    // Remembers where the journal of `runID` ended when subagent `agentID` started, so
    // records written before that start are not taken for the new start's outcome.
    void recordStartFloor(std::string_view agentID, std::string_view runID, const std::filesystem::path& sessionDirectory);

    // The journal's answer, combined with the subagent's own transcript.
    Evidence workflowEvidence(std::string_view agentID, std::string_view runID, const std::filesystem::path& sessionDirectory,
                              std::optional<Date> notBefore);

    // Identifiers the run's journal shows running, ascending; reads the whole backlog.
    std::vector<std::string> runningAgentIDs(std::string_view runID, const std::filesystem::path& sessionDirectory);

    // Forgets journals (and their start floors) that lie under none of the folders.
    void prune(const std::vector<std::filesystem::path>& keepingUnder);

    // Reads what is new in the journal (at most 256 KiB) and answers for `agentID`.
    Evidence readJournal(const std::filesystem::path& journal, std::string_view agentID, bool force);

    // For measurement and tests.
    size_t journalCount() const { return journals_.size(); }
    size_t startFloorCount(const std::filesystem::path& journal) const;
    std::optional<uint64_t> journalOffset(const std::filesystem::path& journal) const;

private:
    struct Journal {
        uint64_t inode = 0;
        uint64_t size = 0;
        Date modified;
        uint64_t offset = 0;
        std::string pending;
        bool skippingLine = false;
        std::unordered_map<std::string, Evidence> states;
        std::set<std::string> restarted;
        std::optional<Date> lastRead;
        std::string checkpoint;
        std::string leadingCheckpoint;
        std::unordered_map<std::string, uint64_t> positions;
    };

    struct StartFloor {
        uint64_t inode = 0;
        uint64_t offset = 0;
        std::string leading;
        std::string boundary;

        void captureBytes(const ReadHandle& handle);
    };

    static Journal freshJournal(uint64_t inode, Date modified);
    static void feed(Journal& journal, const char* bytes, size_t count, uint64_t startOffset);
    static void applyLine(Journal& journal, std::string_view line, uint64_t position);
    void rebaseFloors(const std::string& key, const ReadHandle& handle, uint64_t size, uint64_t fileNumber);
    Date now() const { return clock_ ? clock_() : Date::now(); }

    std::unordered_map<std::string, Journal> journals_;
    std::unordered_map<std::string, std::unordered_map<std::string, StartFloor>> startFloors_;
    std::function<Date()> clock_;
};

// The first run folder (by path, ascending) that holds agent-{id}.jsonl as a regular file.
std::optional<std::string> claudeWorkflowRunID(std::string_view agentID, const std::filesystem::path& sessionDirectory);

}  // namespace vazadar
