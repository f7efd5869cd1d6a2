#pragma once
// What the tracker lets a source do with the records of its agent. Every call runs on the
// tracker's state queue, where the source's own state-queue methods run too.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/SessionTrackerDiagnostics.hpp"
#include "VazadarSessions/Records/RemoteCodexSession.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

class TrackerSourceHost {
public:
    using Records = std::map<SessionKey, SessionRecord>;

    virtual ~TrackerSourceHost() = default;
    // The tracker's records; a source creates, updates and erases only its own agent's.
    virtual Records& records() = 0;
    // Ends a session: the source hears `sessionEnding`, the record goes and its pins with it.
    virtual void endSession(const SessionKey& key, Date now) = 0;
    virtual void schedulePublish() = 0;
    // The list published last.
    virtual const std::vector<SessionSnapshot>& lastPublished() const = 0;
    // Counters published with the next pass.
    virtual SessionTrackerDiagnostics& stateDiagnostics() = 0;
    virtual bool isEnabled(const AgentKind& agent) const = 0;
    virtual bool isRemoteHostDown(const std::string& host) const = 0;
    // Pinned by the user or to a topic.
    virtual bool isPinned(const SessionKey& key) const = 0;
    // How long an inactive session stays shown, in seconds.
    virtual double recencyWindow() const = 0;
    // Lets go of the approval a session holds for one of its subagents, if it holds one.
    virtual void releaseSubagentApproval(const std::string& sessionUID, const std::string& agentID) = 0;
    // Remote host aliases whose event stream is connected, and the remote hook sessions.
    virtual const std::set<std::string>& connectedRemoteHosts() const = 0;
    virtual const std::map<SessionKey, RemoteCodexSession>& remoteSessions() const = 0;
    // Codex is on and the keypad decides its requests through Codex's own channels.
    virtual bool codexDecisionsOn() const = 0;
    // The tracker's diagnostic sink (the application's log); any thread.
    virtual void logDiagnostic(const std::string& line) = 0;
    // Whether background sessions are shown.
    virtual bool showsBackground() const = 0;
    // The hook-held approval a session shows with this activity.
    virtual std::optional<PendingApprovalInfo> heldApproval(const std::string& sessionUID, SessionActivity activity) = 0;
    // Lets go of a ZCode session's held approval once it was seen waiting for it and no longer is.
    virtual void noteZCodeApprovalActivity(const std::string& sessionUID, SessionActivity activity) = 0;
    // Forgets the waiting marks of ZCode approvals no longer held.
    virtual void pruneZCodeApprovalWatch() = 0;
};

}  // namespace vazadar
