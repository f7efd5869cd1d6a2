#pragma once
// What the application holds a session feed by: the tracker, or the demonstration feed.
// Further capabilities (topics, pinning, decisions, Away holds) are separate interfaces that
// a caller tests for at run time (dynamic_cast) and skips when absent.
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SessionTrackerError.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class SessionTracking {
public:
    using SessionObserver = std::function<void(const std::vector<SessionSnapshot>&)>;

    virtual ~SessionTracking() = default;

    virtual std::expected<void, SessionTrackerError> start(const SessionTrackingConfiguration& configuration) = 0;
    virtual void stop() = 0;
    // The last published list.
    virtual std::vector<SessionSnapshot> sessions() const = 0;
    // Whether a native Codex app-server request can be decided now; false for every other one.
    virtual bool canDecideApproval(const PendingApprovalInfo& approval) = 0;
    // Observers of every published list, called in the order they were added and outside
    // the feed's locks. A publication already under way may still reach a removed observer.
    virtual ObserverID addObserver(SessionObserver observer) = 0;
    virtual void removeObserver(ObserverID id) = 0;
    virtual void receiveHookEvent(HookEvent event) = 0;
    // Marks read (acknowledges as seen) every finished session with this id, of any agent and
    // host, or of one agent only.
    virtual void dispatchSourceRequest(const std::string& sessionID) = 0;
    virtual void dispatchSourceRequestForAgent(const std::string& sessionID, const AgentKind& agent) = 0;
};

}  // namespace vazadar
