#pragma once
// Claude Code subagents of the tracker's records: restored from disk for new records, scanned
// for lifecycle evidence, and described (metadata, workflow names) for snapshots. Its caches
// live on the tracker's state queue.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentLifecycle.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"

namespace vazadar {

class SerialQueue;
class TrackerSourceHost;

class ClaudeSubagentTracker {
public:
    static constexpr double scanSpacing = 2.0;

    ClaudeSubagentTracker(std::shared_ptr<SerialQueue> stateQueue, std::optional<std::filesystem::path> configDirectory,
                          SessionTimings timings, std::function<Date()> now);

    // A new record with the subagents its transcript folder still shows.
    SessionRecord makeRecord(const SessionKey& key, Date now);
    // A subagent started: its cached metadata goes; returns its workflow run, when it has one.
    std::optional<std::string> noteSubagentStart(const SessionKey& key, const std::string& agentID);
    // Reads lifecycle evidence of the record's subagents, at most once per `scanSpacing`.
    void scan(SessionRecord& record, Date now, TrackerSourceHost& host);
    std::vector<SubagentSnapshot> snapshots(const SessionRecord& record, Date now);
    void forget(const SessionKey& key);
    void prune(const std::map<SessionKey, SessionRecord>& records);

private:
    friend struct ClaudeCodeSourceTestAccess;

    struct MetaTries {
        Date first;
        Date last;
    };

    std::optional<std::filesystem::path> lifecycleFolder(const SessionKey& key);
    // `cacheKey` is the subagent's key in `metas_` ("session uid/agent id").
    // Points into `metas_`; null when there is none (yet).
    const ClaudeSubagentMeta* subagentMeta(const SessionKey& key, const std::string& agentID, const std::string& cacheKey,
                                           Date now);
    std::optional<std::filesystem::path> sessionFolder(const SessionKey& key, Date now);
    std::optional<std::string> workflowName(const SessionKey& key, const ClaudeSubagentMeta& meta, Date now);

    std::shared_ptr<SerialQueue> stateQueue_;
    std::optional<std::filesystem::path> configDirectory_;
    SessionTimings timings_;
    // State queue.
    std::map<std::string, ClaudeSubagentMeta> metas_;
    std::map<std::string, MetaTries> metaTries_;
    ClaudeSubagentLifecycle lifecycle_;
    std::map<SessionKey, Date> lifecycleReadAt_;
    std::map<SessionKey, std::filesystem::path> lifecycleDirectories_;
    std::map<SessionKey, std::filesystem::path> sessionDirectories_;
    std::map<SessionKey, Date> sessionDirectoryMisses_;
    std::map<std::string, std::string> workflowNames_;
    std::map<std::string, Date> workflowNameTries_;
};

}  // namespace vazadar
