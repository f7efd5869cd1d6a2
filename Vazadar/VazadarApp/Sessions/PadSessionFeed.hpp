#pragma once
// The frame loop's session source: passes everything through to the live tracker, except
// that while demo sessions are set it publishes them instead and decides no approval.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "VazadarContracts/Session/SessionTracking.hpp"

namespace vazadar {

class PadSessionFeed final : public SessionTracking {
public:
    explicit PadSessionFeed(std::shared_ptr<SessionTracking> tracker);

    // Set while a demo plays (an empty list is a scene without sessions); none for live mode.
    void setDemoSessions(std::optional<std::vector<SessionSnapshot>> sessions);
    std::optional<std::vector<SessionSnapshot>> demoSessions() const;

    std::expected<void, SessionTrackerError> start(const SessionTrackingConfiguration& configuration) override;
    void stop() override;
    std::vector<SessionSnapshot> sessions() const override;
    bool canDecideApproval(const PendingApprovalInfo& approval) override;
    ObserverID addObserver(SessionObserver observer) override;
    void removeObserver(ObserverID id) override;
    void receiveHookEvent(HookEvent event) override;
    void dispatchSourceRequest(const std::string& sessionID) override;
    // Goes to the sources of every agent.
    void dispatchSourceRequestForAgent(const std::string& sessionID, const AgentKind& agent) override;

private:
    const std::shared_ptr<SessionTracking> tracker_;
    mutable std::mutex lock_;
    std::optional<std::vector<SessionSnapshot>> demo_;
};

}  // namespace vazadar
