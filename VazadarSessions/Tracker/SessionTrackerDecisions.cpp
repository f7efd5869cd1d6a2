// Keypad decisions and answers, routed to the holder of each request; the check of the
// held-request mirror.
#include <cstdio>
#include <cstdlib>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Tasks/OnceCompletion.hpp"
#include "VazadarSessions/Tracker/HeldRequestMirror.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace {

constexpr double questionAnswerWindow = 600;

}  // namespace

std::shared_ptr<TrackerSource> SessionTracker::source(const AgentKind& kind) const {
    std::lock_guard lock(publishLock_);
    auto found = sources_.find(kind);
    return found != sources_.end() ? found->second : nullptr;
}

std::shared_ptr<TrackerSource> SessionTracker::holder(RequestHolder holder) const {
    if (holder == RequestHolder::adapter) return adapterSource_;
    std::lock_guard lock(publishLock_);
    auto found = holders_.find(holder);
    return found != holders_.end() ? found->second : nullptr;
}

bool SessionTracker::keypadAnswers(const AgentKind& agent) const {
    std::lock_guard lock(controlLock_);
    return approveAgents_.contains(agent) && enabledAgentsPublished_.contains(agent);
}

bool SessionTracker::codexNativeApproval() const {
    std::lock_guard lock(controlLock_);
    return codexNativeApproval_;
}

std::shared_ptr<HookServer> SessionTracker::currentServer() const {
    std::lock_guard lock(publishLock_);
    return server_;
}

// Keypad decisions.

void SessionTracker::decideApproval(const PendingApprovalInfo& info, bool allow,
                                    std::function<void(ApprovalDecisionOutcome)> completion) {
    auto done = onceCompletion(std::move(completion));
    if (requestHolder(info.requestID) == RequestHolder::kimi) {
        auto kimi = keypadAnswers(AgentKind::kimiCode) ? holder(RequestHolder::kimi) : nullptr;
        if (kimi) kimi->decide(info, allow, done);
        else done(ApprovalDecisionOutcome::disabled);
        return;
    }
    if (info.appServerTarget || info.desktopTarget) {
        bool appServer = info.appServerTarget.has_value();
        std::weak_ptr<SessionTracker> weak = weak_from_this();
        stateQueue_->async([weak, info, allow, done, appServer] {
            auto self = weak.lock();
            if (!self) return done(ApprovalDecisionOutcome::disabled);
            if (appServer) self->decideAppServerApproval(info, allow, done);
            else self->decideDesktopApproval(info, allow, done);
        });
        return;
    }
    done(decideHeldApproval(info.requestID, allow));
}

void SessionTracker::decideAppServerApproval(const PendingApprovalInfo& info, bool allow,
                                             std::function<void(ApprovalDecisionOutcome)> completion,
                                             const std::function<bool()>& handOver) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!enabled_.contains(AgentKind::codex) || !codexNativeApproval()) return completion(ApprovalDecisionOutcome::disabled);
    const auto& target = *info.appServerTarget;
    // Remote hosts' approval sources are not built; their requests have no holder here.
    auto owner = target.host == "local" ? holder(RequestHolder::codexAppServer) : nullptr;
    if (!owner) return completion(ApprovalDecisionOutcome::unknownRequest);
    // The request must still stand exactly as the key showed it.
    if (owner->pendingApproval(info.requestID) != std::optional(info) || target.identity != info.requestID)
        return completion(ApprovalDecisionOutcome::unknownRequest);
    if (handOver && !handOver()) return;
    owner->decide(info, allow, std::move(completion));
}

void SessionTracker::decideDesktopApproval(const PendingApprovalInfo& info, bool allow,
                                           std::function<void(ApprovalDecisionOutcome)> completion,
                                           const std::function<bool()>& handOver) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!enabled_.contains(AgentKind::codex) || !codexNativeApproval()) return completion(ApprovalDecisionOutcome::disabled);
    if (env_.now().timeIntervalSince(info.requestedAt) > info.maxAgeSeconds)
        return completion(ApprovalDecisionOutcome::expired);
    const auto& target = *info.desktopTarget;
    auto owner = holder(RequestHolder::codexDesktop);
    // The bus answers only the one pending request of a thread on this computer, as it shows it now.
    bool decidable = info.requestID == target.identity && target.hostID == "local" && info.supportsDecision(allow) &&
                     info.decisionValue(allow).has_value() && owner &&
                     owner->pendingApproval(info.requestID) == std::optional(info);
    if (!decidable) return completion(ApprovalDecisionOutcome::unknownRequest);
    if (handOver && !handOver()) return;
    owner->decide(info, allow, std::move(completion));
}

ApprovalDecisionOutcome SessionTracker::decideHeldApproval(const std::string& requestID, bool allow) {
    switch (requestHolder(requestID)) {
    case RequestHolder::codexAppServer:
    case RequestHolder::codexDesktop:
    case RequestHolder::antigravity:
    case RequestHolder::kimi: return ApprovalDecisionOutcome::unknownRequest;
    case RequestHolder::adapter: {
        auto adapter = holder(RequestHolder::adapter);
        return adapter ? adapter->decideHeld(requestID, allow) : ApprovalDecisionOutcome::unknownRequest;
    }
    case RequestHolder::hookServer: break;
    }
    auto server = currentServer();
    return server ? server->decideApproval(requestID, allow) : ApprovalDecisionOutcome::unknownRequest;
}

bool SessionTracker::canDecideApproval(const PendingApprovalInfo& approval) {
    if (onState()) return canDecideAppServerApproval(approval);
    return stateQueue_->sync([&] { return canDecideAppServerApproval(approval); });
}

bool SessionTracker::canDecideAppServerApproval(const PendingApprovalInfo& approval) {
    if (!enabled_.contains(AgentKind::codex) || !approval.appServerTarget || !codexNativeApproval()) return false;
    const std::string& host = approval.appServerTarget->host;
    if (host != "local" && remoteDown_.contains(host)) return false;
    auto owner = host == "local" ? holder(RequestHolder::codexAppServer) : nullptr;
    return owner && owner->canDecide(approval);
}

// Keypad answers.

void SessionTracker::answerQuestion(const std::string& requestID, const std::string& digest, const Answers& answers,
                                    std::function<void(QuestionAnswerOutcome)> completion) {
    auto done = onceCompletion(std::move(completion));
    RequestHolder holds = requestHolder(requestID);
    if (holds == RequestHolder::kimi || holds == RequestHolder::antigravity) {
        AgentKind agent = holds == RequestHolder::kimi ? AgentKind::kimiCode : AgentKind::antigravity;
        auto owner = keypadAnswers(agent) ? holder(holds) : nullptr;
        if (owner) owner->answer(requestID, digest, answers, done);
        else done(QuestionAnswerOutcome::disabled);
        return;
    }
    if (holds == RequestHolder::codexDesktop) {
        std::weak_ptr<SessionTracker> weak = weak_from_this();
        stateQueue_->async([weak, requestID, digest, answers, done] {
            auto self = weak.lock();
            if (!self) return done(QuestionAnswerOutcome::disabled);
            self->answerDesktopQuestion(requestID, digest, answers, done);
        });
        return;
    }
    done(answerHeldQuestion(requestID, digest, answers));
}

void SessionTracker::answerDesktopQuestion(const std::string& requestID, const std::string& digest,
                                           const Answers& answers, std::function<void(QuestionAnswerOutcome)> completion,
                                           const std::function<bool()>& handOver) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!enabled_.contains(AgentKind::codex) || !codexNativeApproval()) return completion(QuestionAnswerOutcome::disabled);
    auto owner = holder(RequestHolder::codexDesktop);
    auto question = owner ? owner->pendingQuestion(requestID) : std::nullopt;
    if (!question || question->requestID != std::optional(requestID)) return completion(QuestionAnswerOutcome::unknownRequest);
    if (env_.now().timeIntervalSince(question->requestedAt) > questionAnswerWindow)
        return completion(QuestionAnswerOutcome::expired);
    if (question->digest != std::optional(digest)) return completion(QuestionAnswerOutcome::stale);
    // The holder encodes the answers and reports invalid when they do not fit.
    if (handOver && !handOver()) return;
    owner->answer(requestID, digest, answers, std::move(completion));
}

QuestionAnswerOutcome SessionTracker::answerHeldQuestion(const std::string& requestID, const std::string& digest,
                                                         const Answers& answers) {
    switch (requestHolder(requestID)) {
    case RequestHolder::codexAppServer:
    case RequestHolder::codexDesktop:
    case RequestHolder::antigravity:
    case RequestHolder::kimi: return QuestionAnswerOutcome::unknownRequest;
    case RequestHolder::adapter: {
        auto adapter = holder(RequestHolder::adapter);
        return adapter ? adapter->answerHeld(requestID, digest, answers) : QuestionAnswerOutcome::unknownRequest;
    }
    case RequestHolder::hookServer: break;
    }
    auto server = currentServer();
    return server ? server->answerQuestion(requestID, digest, answers) : QuestionAnswerOutcome::unknownRequest;
}

// The mirror of the server's held requests.

void SessionTracker::checkHeldRequestMirror() {
#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
    VAZADAR_DCHECK_ON(stateQueue_);
    auto server = currentServer();
    if (!server) return;
    std::optional<std::vector<HeldApproval>> held;
    // On the server queue no event is sent meanwhile; with none in flight the copies must agree.
    server->queue().sync([&] {
        if (serverEventsSent_.load() == serverEventsApplied_) held = server->heldApprovals();
    });
    if (!held) return;
    if (auto divergence = heldRequestMirrorDivergence(*held, releasingHeld_, approvals_, questionHolds_)) {
        std::fprintf(stderr, "Held requests diverged: %s\n", divergence->c_str());
        std::abort();
    }
#endif
}

}  // namespace vazadar
