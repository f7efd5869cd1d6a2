#pragma once
// Claude Code behind the tracker's source seam. Its hook events, the session registry, the
// agents reconciler and the desktop metadata create, update and end the tracker's Claude Code
// records through the host; transcripts, subagents and desktop identity enrich them. The
// readers run on their own queues and post their results to the state queue, where late
// results of another generation are dropped; everything else runs on the state queue.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Layout/AgentsReconciler.hpp"
#include "VazadarSessions/Records/DesktopSessionMeta.hpp"
#include "VazadarSessions/Records/RegistryReader.hpp"
#include "VazadarSessions/Records/RegistryRow.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeDesktopIdentity.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSessionReaders.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentTracker.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTracker.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class ClaudeCodeSource final : public TrackerSource, public std::enable_shared_from_this<ClaudeCodeSource> {
public:
    static constexpr double tombstoneLifetime = 600;

    struct Tombstone {
        Date at;
        std::optional<int32_t> pid;
        bool operator==(const Tombstone&) const = default;
    };

    // Builds a started source, from the tracker's environment, for every start of the tracker
    // with Claude Code enabled.
    static TrackerSourceFactory factory();
    static std::shared_ptr<ClaudeCodeSource> make(const SessionTrackerEnvironment& environment, const TrackerSourceContext& context);

    ClaudeCodeSource(const SessionTrackerEnvironment& environment, const TrackerSourceContext& context);
    ClaudeCodeSource(const ClaudeCodeSource&) = delete;
    ClaudeCodeSource& operator=(const ClaudeCodeSource&) = delete;

    void stop() override;

    bool acceptsHookEvent(const HookEvent& event) const override;
    void noteHookEvent(const HookEvent& event) override;
    void tick(Date now) override;
    void refreshSubagents(SessionRecord& record, Date now) override;
    bool sessionEnding(const SessionKey& key, const SessionRecord* record, Date now) override;
    void prepareSnapshots(Date now, std::map<SessionKey, SessionKey>& helperParents) override;
    void decorateSnapshot(const SessionRecord& record, SessionSnapshot& snapshot) const override;
    std::vector<SubagentSnapshot> subagentSnapshots(const SessionRecord& record, Date now) override;
    void addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now) override;
    bool reportsHiddenBackground() const override { return true; }
    void addContinuityKeys(GridSessionOrder::KeySet& keys) const override;
    void pruneCaches() override;
    void addWorkCounts(TrackerWorkCounts& counts) const override;

private:
    friend struct ClaudeCodeSourceTestAccess;

    // The environment the source keeps: without the tracker's factories, closures defaulted.
    static SessionTrackerEnvironment ownEnvironment(SessionTrackerEnvironment environment);

    void startReaders();
    // Merges of the readers' results.
    void applyRegistryScan(const RegistryScan& scan, int64_t generation);
    void applyReconcilerResult(const AgentsReconciler::Result& result, int64_t generation);
    void applyDesktopMetadataScan(std::vector<DesktopSessionMeta> metas, int64_t generation);
    void performScheduledTranscriptRead(const SessionKey& key);

    bool mergeIsCurrent(int64_t generation) const;
    bool isUntracked(const SessionKey& key) const;
    bool rowIsAlive(const RegistryRow& row) const;
    bool passesTombstone(const SessionKey& key, const RegistryRow& row);
    void checkContinuityPin(const SessionRecord& record, const RegistryRow& row);
    SessionRecord recordFor(const SessionKey& key, Date now);

    // Constant after construction.
    TrackerSourceContext context_;
    std::shared_ptr<SerialQueue> stateQueue_;
    TrackerSourceHost& host_;
    SessionTrackerEnvironment env_;
    ClaudeSessionReaders readers_;
    // State queue.
    ClaudeSubagentTracker subagents_;
    ClaudeTranscriptTracker transcripts_;
    ClaudeDesktopIdentity desktop_;
    std::map<std::string, RegistryRow> registryFiles_;
    std::map<SessionKey, Tombstone> tombstones_;
};

}  // namespace vazadar
