#pragma once
// Codex and ZCode sessions on remote hosts, known only from forwarded hook events (and, for
// Codex, forwarded rollout lines): which events are taken, the bound on sessions per host,
// their end, expiry and restart, and their snapshots. Runs on the tracker's state queue.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"

namespace vazadar {

class TrackerRemoteHooks {
public:
    // Live and ended sessions of one agent on one host.
    static constexpr size_t perHostLimit = 128;
    static constexpr size_t sessionIDByteLimit = 1024;
    // How long an ended session blocks its key.
    static constexpr double tombstoneLife = 600;

    enum class Outcome { ignored, ended, applied };

    // Whether an event of this agent and host belongs here.
    static bool handles(const HookEvent& event);

    Outcome apply(const HookEvent& event);
    // Sessions silent for more than `removeAfter` end; their keys come back.
    std::vector<SessionKey> expire(Date now, double removeAfter);
    void pruneTombstones(Date now);
    void removeAgent(const AgentKind& agent);
    // Clears the done state of the sessions with this id whose agent and host match.
    void clearDone(const std::string& id, const std::optional<AgentKind>& agent, const std::optional<std::string>& host);
    void reset();

    struct SnapshotInputs {
        std::function<bool(const SessionKey&)> pinned;
        const std::set<std::string>& remoteDown;
        double recencyWindow = 7200;
        SessionTimings timings;
        // The native approval of a Codex thread on a host, if any.
        std::function<std::optional<PendingApprovalInfo>(const std::string& threadID, const std::string& host)> approval;
        // Corrections of a Codex thread's shown activity from its owners (host down passed).
        std::function<void(const SessionKey&, bool down, DerivedActivity&)> correctCodex;
        // The question a Codex thread shows, when its owners decide it.
        std::function<std::optional<std::optional<PendingQuestionInfo>>(const CodexThreadState&, SessionActivity,
                                                                         const std::string& host, Date since)>
            codexQuestion;
    };
    // Snapshots of the sessions worth showing; remembers each one's shown activity.
    void addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now, const SnapshotInputs& in);

    const std::map<SessionKey, RemoteCodexSession>& sessions() const { return sessions_; }
    bool hasTombstone(const SessionKey& key) const { return tombstones_.contains(key); }

private:
    std::map<SessionKey, RemoteCodexSession> sessions_;
    std::map<SessionKey, Date> tombstones_;
};

}  // namespace vazadar
