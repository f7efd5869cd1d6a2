#include "Vazadar/VazadarApp/Sessions/PadSessionFeed.hpp"

namespace vazadar {

PadSessionFeed::PadSessionFeed(std::shared_ptr<SessionTracking> tracker) : tracker_(std::move(tracker)) {}

void PadSessionFeed::setDemoSessions(std::optional<std::vector<SessionSnapshot>> sessions) {
    std::lock_guard guard(lock_);
    demo_ = std::move(sessions);
}

std::optional<std::vector<SessionSnapshot>> PadSessionFeed::demoSessions() const {
    std::lock_guard guard(lock_);
    return demo_;
}

std::expected<void, SessionTrackerError> PadSessionFeed::start(const SessionTrackingConfiguration& configuration) {
    return tracker_->start(configuration);
}

void PadSessionFeed::stop() { tracker_->stop(); }

std::vector<SessionSnapshot> PadSessionFeed::sessions() const {
    std::lock_guard guard(lock_);
    if (demo_) return *demo_;
    return tracker_->sessions();
}

bool PadSessionFeed::canDecideApproval(const PendingApprovalInfo& approval) {
    {
        std::lock_guard guard(lock_);
        if (demo_) return false;
    }
    return tracker_->canDecideApproval(approval);
}

ObserverID PadSessionFeed::addObserver(SessionObserver observer) { return tracker_->addObserver(std::move(observer)); }

void PadSessionFeed::removeObserver(ObserverID id) { tracker_->removeObserver(id); }

void PadSessionFeed::receiveHookEvent(HookEvent event) { tracker_->receiveHookEvent(std::move(event)); }

void PadSessionFeed::dispatchSourceRequest(const std::string& sessionID) { tracker_->dispatchSourceRequest(sessionID); }

void PadSessionFeed::dispatchSourceRequestForAgent(const std::string& sessionID, const AgentKind&) {
    tracker_->dispatchSourceRequest(sessionID);
}

}  // namespace vazadar
