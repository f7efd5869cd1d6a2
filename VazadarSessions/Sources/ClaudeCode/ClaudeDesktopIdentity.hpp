#pragma once
// Claude desktop identity of the tracker's Claude Code records: desktop titles and session ids
// from the desktop metadata, and continuations (a desktop session that restarts its CLI keeps
// its place and identity under the new session). Lives on the tracker's state queue.
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Records/DesktopSessionMeta.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

class SerialQueue;
class TrackerSourceHost;

class ClaudeDesktopIdentity {
public:
    static constexpr double continuationPending = 15;
    static constexpr double continuationConfirmed = 120;
    static constexpr double oneShotReadSpacing = 1.0;

    struct Continuation {
        SessionKey key;
        SessionSnapshot snapshot;
        Date at;
        Date expiresAt;
        std::filesystem::path metadataURL;
        bool operator==(const Continuation&) const = default;
    };

    struct Settings {
        std::optional<std::filesystem::path> desktopSessionsDirectory;
        std::function<bool()> desktopIsRunning;
        std::function<Date()> now;
        std::function<double()> uptime;
        std::function<std::optional<std::vector<std::string>>(int32_t)> processArguments;
    };

    ClaudeDesktopIdentity(std::shared_ptr<SerialQueue> stateQueue, TrackerSourceHost& host, Settings settings);

    // A read of the desktop metadata on the state queue for new sessions, spaced out.
    void readOnce();
    void setMetadata(std::vector<DesktopSessionMeta> metas);
    // Fork lineage, desktop title and id of a record, and a waiting continuation it takes over.
    void refresh(const SessionKey& key);
    void sweep(Date now);
    // A record ends: it may leave a continuation; true while one waits for a successor.
    bool noteEnding(const SessionKey& key, const SessionRecord* record, Date now);
    bool isSuperseded(const SessionKey& key) const;
    void releaseContinuityPin(const SessionKey& identity);
    void addPlaceholders(std::vector<SessionSnapshot>& snapshots) const;
    void addContinuityKeys(GridSessionOrder::KeySet& keys) const;

private:
    friend struct ClaudeCodeSourceTestAccess;

    std::optional<std::string> sessionFileID(const SessionRecord& record) const;
    bool continuationMatches(const Continuation& continuation, const std::optional<DesktopSessionMeta>& meta,
                             const std::string& fileID) const;
    void adoptContinuation(const SessionKey& key);

    std::shared_ptr<SerialQueue> stateQueue_;
    TrackerSourceHost& host_;
    Settings settings_;
    std::optional<DesktopMetadataReader> continuationReader_;
    // State queue.
    std::vector<DesktopSessionMeta> meta_;
    std::map<std::string, Continuation> continuations_;
    std::map<SessionKey, Continuation> recentlyEnded_;
    std::set<SessionKey> superseded_;
    std::set<SessionKey> continuityPinned_;
    double lastOneShotRead_ = -std::numeric_limits<double>::infinity();
};

}  // namespace vazadar
