#pragma once
// Claude Code transcripts of the tracker's records: read after hook events (spaced out, with a
// trailing read), their titles and last assistant message applied to the record. Lives on the
// tracker's state queue.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"
#include "VazadarSessions/Tracker/TrackerWorkCounts.hpp"

namespace vazadar {

class SerialQueue;

class ClaudeTranscriptTracker {
public:
    static constexpr double readSpacing = 0.5;
    static constexpr double retryAfter = 5;
    // Asks for `read(key)` after a delay, on the state queue.
    using ScheduleRead = std::function<void(const SessionKey& key, double delay)>;

    ClaudeTranscriptTracker(std::shared_ptr<SerialQueue> stateQueue, std::optional<std::filesystem::path> configDirectory,
                            ScheduleRead scheduleRead);

    void noteEvent(const HookEvent& event, SessionRecord& record);
    // The trailing read `scheduleRead` asked for.
    void performScheduledRead(SessionRecord* record, const SessionKey& key, Date now);
    bool hasTranscript(const SessionKey& key) const;
    void forget(const SessionKey& key);
    void addWorkCounts(TrackerWorkCounts& counts) const;

private:
    struct Location {
        std::optional<std::filesystem::path> url;
        Date at;
    };

    std::optional<ClaudeTranscript::Snapshot> read(const SessionKey& key, Date now);
    void apply(const std::optional<ClaudeTranscript::Snapshot>& snapshot, SessionRecord& record, Date now);
    void schedule(const SessionKey& key, double delay);

    std::shared_ptr<SerialQueue> stateQueue_;
    std::optional<std::filesystem::path> configDirectory_;
    ScheduleRead scheduleRead_;
    // State queue.
    ClaudeTranscriptReader reader_;
    std::map<SessionKey, Date> readAt_;
    std::map<SessionKey, Location> locations_;
    std::set<SessionKey> pending_;
    std::map<SessionKey, std::string> turnBase_;
    int64_t trailingReads_ = 0;
};

}  // namespace vazadar
