// Hook dispatch on the state queue: decoded events from the intake and the hook server's held
// requests, handed to the held requests' mirror.
#include <algorithm>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

void SessionTracker::applyDecodedHook(TrackerHookIntake::Decoded result, Date receivedAt) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (result) {
        applyHookEvent(*result);
        stateDiagnostics_.lastHookAt = receivedAt;
    } else {
        ++stateDiagnostics_.undecodableEvents;
        schedulePublish();
    }
}

void SessionTracker::receiveHookEvent(HookEvent event) { intake_->receiveEvent(std::move(event)); }

void SessionTracker::applyHookEvent(const HookEvent& event) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (event.name.rawValue == "VazadarPing") return;
    if (!enabled_.contains(event.agent)) return;
    if (TrackerRemoteHooks::handles(event)) {
        applyRemoteHookEvent(event);
        return;
    }
    const TrackerSourceTraits& traits = sourceTraits(event.agent);
    if (traits.takesLocalHooksOnly && event.host != "local") return;
    TrackerSource* source = stateSource(event.agent);
    if (source && !source->acceptsHookEvent(event)) return;
    std::string uid = sessionUID(event.agent, event.host, event.sessionID);
    releaseOnServer(held_->supersede(event, uid));
    held_->updateReadOnlyQuestions(event, uid);
    // Outside agents' sessions arrive through the adapter API.
    const auto& builtIns = AgentKind::builtIns();
    if (traits.hooksOnlyFeedHeldRequests || std::find(builtIns.begin(), builtIns.end(), event.agent) == builtIns.end()) return;
    hookSeenAt_[event.agent] = event.receivedAt;
    if (source) source->noteHookEvent(event);
    schedulePublish();
}

void SessionTracker::applyRemoteHookEvent(const HookEvent& event) {
    VAZADAR_DCHECK_ON(stateQueue_);
    auto outcome = remoteHooks_.apply(event);
    if (outcome == TrackerRemoteHooks::Outcome::ignored) return;
    if (outcome == TrackerRemoteHooks::Outcome::ended) unpinKey(SessionKey{event.agent, event.host, event.sessionID});
    if (auto* source = event.agent == AgentKind::codex ? stateSource(AgentKind::codex) : nullptr) source->remoteSessionsChanged();
    schedulePublish();
}

void SessionTracker::unpinKey(const SessionKey& key) {
    VAZADAR_DCHECK_ON(stateQueue_);
    order_.userPins.erase(key);
    topicIndex_.unpin(key);
}

void SessionTracker::releaseOnServer(const std::string& requestID) {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::shared_ptr<HookServer> server;
    {
        std::lock_guard lock(publishLock_);
        server = server_;
    }
    if (!server) return;
    held_->noteReleasing(requestID);
    server->releaseHeld(requestID);
}

void SessionTracker::releaseOnServer(const TrackerHeldRequests::Change& change) {
    VAZADAR_DCHECK_ON(stateQueue_);
    for (const auto& requestID : change.release) releaseOnServer(requestID);
    if (change.changed) schedulePublish();
}

// Held requests reported by the hook server.

void SessionTracker::applyServerEvent(const ApprovalServerEvent& event, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    held_->noteServerEventApplied();
    if (generation != generation_) return;
    releaseOnServer(held_->applyServerEvent(event));
#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
    if (auto server = currentServer()) held_->checkMirror(*server);
#endif
}

void SessionTracker::forwardAwayServerEvent(const ApprovalServerEvent& event) {
    AwayObserver observer;
    {
        std::lock_guard lock(publishLock_);
        observer = awayApprovalObserver_;
    }
    if (!observer) return;
    if (event.kind == ApprovalServerEvent::Case::released) {
        observer(AwayApprovalLifecycleEvent::released(event.requestID, event.sessionUID));
        return;
    }
    if (sourceTraits(event.approval.agent).answersThroughOwnChannel) return;
    observer(AwayApprovalLifecycleEvent::held(AwayHeldApprovalEvent::fromHeld(event.approval)));
}

// The intake and the server link, bound to the tracker while it lives.

void SessionTracker::makeHookIntake(const std::shared_ptr<SessionTracker>& self) {
    SessionTracker* t = self.get();
    TrackerHookIntake::Options intake;
    intake.parseLabel = env_.labelPrefix + ".app.sessions.parse";
    intake.stateQueue = stateQueue_;
    intake.owner = self;
    intake.decoders = env_.hookDecoders;
    intake.beforeParse = env_.beforeParse;
    intake.generation = [t] { return t->generation_; };
    intake.apply = [t](TrackerHookIntake::Decoded result, Date receivedAt) { t->applyDecodedHook(std::move(result), receivedAt); };
    intake_ = std::make_unique<TrackerHookIntake>(std::move(intake));

    TrackerHookServerLink::Options link;
    link.labelPrefix = env_.labelPrefix;
    link.now = env_.serverNow;
    link.adjust = env_.adjustHookServer;
    link.owner = self;
    link.adapterAPI = adapterAPI_;
    link.intake = intake_.get();
    link.control = [t] { return t->onControl(); };
    link.testControl = [t] { return t->onTestControl(); };
    link.stateChanged = [t](const HookServerState& state) {
        std::lock_guard lock(t->controlLock_);
        t->serverState_ = state;
    };
    link.approves = [t](const AgentKind& agent) {
        std::lock_guard lock(t->controlLock_);
        return t->approveAgents_.contains(agent) && t->enabledAgentsPublished_.contains(agent);
    };
    link.serverEvent = [t](const ApprovalServerEvent& event, int64_t generation) {
        t->held_->noteServerEventSent();
        t->postState([event, generation](SessionTracker& tracker) { tracker.applyServerEvent(event, generation); });
        t->forwardAwayServerEvent(event);
    };
    link.grantMatches = [t](const std::string& uid, const AgentKind& agent, const std::string& tool, const std::string& digest) {
        GrantMatcher matcher;
        {
            std::lock_guard lock(t->publishLock_);
            matcher = t->awaySessionGrantMatcher_;
        }
        return matcher ? matcher(uid, agent, tool, digest) : false;
    };
    serverLink_ = std::make_unique<TrackerHookServerLink>(std::move(link));
}

}  // namespace vazadar
