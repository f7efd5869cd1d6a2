// The Away engine's holds, decisions and answers, routed by the owner of each request.
#include <atomic>

#include "HookServer/HookServer.hpp"
#include "SerialQueue.hpp"
#include "Tracker/SessionTracker.hpp"

namespace vazadar {

namespace {

bool isNativeCodexRequest(const std::string& id) { return id.starts_with("codex-app-server:") || id.starts_with("codex-desktop:"); }

bool isOtherSourceRequest(const std::string& id) {
    return id.starts_with("antigravity:") || id.starts_with("kimi:") || id.starts_with("adapter:");
}

// Calls its completion exactly once: with the first outcome given, or with unknownRequest when
// the work that held it was dropped (a stopped queue, a released tracker).
class OnceCompletion {
public:
    explicit OnceCompletion(std::function<void(ApprovalDecisionOutcome)> completion) : completion_(std::move(completion)) {}
    ~OnceCompletion() { (*this)(ApprovalDecisionOutcome::unknownRequest); }
    void operator()(ApprovalDecisionOutcome outcome) {
        if (called_.exchange(true)) return;
        if (completion_) completion_(outcome);
    }

private:
    std::function<void(ApprovalDecisionOutcome)> completion_;
    std::atomic<bool> called_{false};
};

}  // namespace

void SessionTracker::decideApproval(const PendingApprovalInfo& info, bool allow,
                                    std::function<void(ApprovalDecisionOutcome)> completion) {
    const std::string& id = info.requestID;
    if (id.starts_with("kimi:")) {
        bool approved = false;
        {
            std::lock_guard lock(controlLock_);
            approved = approveAgents_.contains(AgentKind::kimiCode) && enabledAgentsPublished_.contains(AgentKind::kimiCode);
        }
        std::shared_ptr<TrackerSource> source;
        {
            std::lock_guard lock(publishLock_);
            if (auto found = sources_.find(AgentKind::kimiCode); found != sources_.end()) source = found->second;
        }
        completion(approved && source ? source->decideApproval(id, allow) : ApprovalDecisionOutcome::disabled);
        return;
    }
    if (info.appServerTarget || info.desktopTarget) {
        // Native Codex requests: decided by the Codex sources on the state queue.
        std::weak_ptr<SessionTracker> weak = weak_from_this();
        auto done = std::make_shared<OnceCompletion>(std::move(completion));
        stateQueue_->async([weak, id, allow, done] {
            auto self = weak.lock();
            if (!self) return (*done)(ApprovalDecisionOutcome::disabled);
            bool native = false;
            {
                std::lock_guard lock(self->controlLock_);
                native = self->codexNativeApproval_;
            }
            if (!self->enabled_.contains(AgentKind::codex) || !native) return (*done)(ApprovalDecisionOutcome::disabled);
            std::shared_ptr<TrackerSource> source;
            {
                std::lock_guard lock(self->publishLock_);
                if (auto found = self->sources_.find(AgentKind::codex); found != self->sources_.end()) source = found->second;
            }
            (*done)(source ? source->decideApproval(id, allow) : ApprovalDecisionOutcome::unknownRequest);
        });
        return;
    }
    completion(decideHeldApproval(id, allow));
}

ApprovalDecisionOutcome SessionTracker::decideHeldApproval(const std::string& requestID, bool allow) {
    if (isNativeCodexRequest(requestID) || requestID.starts_with("antigravity:") || requestID.starts_with("kimi:"))
        return ApprovalDecisionOutcome::unknownRequest;
    if (requestID.starts_with("adapter:")) {
        std::shared_ptr<TrackerSource> source;
        {
            std::lock_guard lock(publishLock_);
            if (auto found = sources_.find(AgentKind(std::string("adapter"))); found != sources_.end()) source = found->second;
        }
        return source ? source->decideApproval(requestID, allow) : ApprovalDecisionOutcome::unknownRequest;
    }
    auto server = currentServer();
    if (!server) return ApprovalDecisionOutcome::unknownRequest;
    return server->decideApproval(requestID, allow);
}

QuestionAnswerOutcome SessionTracker::answerHeldQuestion(const std::string& requestID, const std::string& digest,
                                                         const std::vector<std::vector<int>>& answers) {
    if (isNativeCodexRequest(requestID) || isOtherSourceRequest(requestID)) return QuestionAnswerOutcome::unknownRequest;
    auto server = currentServer();
    if (!server) return QuestionAnswerOutcome::unknownRequest;
    return server->answerQuestion(requestID, digest, answers);
}

std::shared_ptr<HookServer> SessionTracker::currentServer() const {
    std::lock_guard lock(publishLock_);
    return server_;
}

void SessionTracker::setCodexNativeApproval(bool enabled) {
    std::lock_guard lock(controlLock_);
    codexNativeApproval_ = enabled;
}

void SessionTracker::extendAwayHold(const std::string& requestID, Date until) {
    if (isNativeCodexRequest(requestID)) return;
    if (auto server = currentServer()) server->extendHold(requestID, until);
}

void SessionTracker::releaseAwayHold(const std::string& requestID) {
    if (isNativeCodexRequest(requestID)) return;
    if (auto server = currentServer()) {
        server->queue().sync([&] { server->releaseHeldNow(requestID); });
    }
}

ApprovalDecisionOutcome SessionTracker::decideAwayApproval(const std::string& requestID, bool allow) {
    if (isNativeCodexRequest(requestID)) {
        if (onState()) return ApprovalDecisionOutcome::unknownRequest;
        bool native = false;
        {
            std::lock_guard lock(controlLock_);
            native = codexNativeApproval_;
        }
        bool codexEnabled = stateQueue_->sync([&] { return enabled_.contains(AgentKind::codex); });
        if (!codexEnabled || !native) return ApprovalDecisionOutcome::disabled;
        // The Codex sources own these requests; without one running nothing holds them.
        std::shared_ptr<TrackerSource> source;
        {
            std::lock_guard lock(publishLock_);
            if (auto found = sources_.find(AgentKind::codex); found != sources_.end()) source = found->second;
        }
        return source ? source->decideApproval(requestID, allow) : ApprovalDecisionOutcome::unknownRequest;
    }
    if (isOtherSourceRequest(requestID)) return ApprovalDecisionOutcome::unknownRequest;
    auto server = currentServer();
    if (!server) return ApprovalDecisionOutcome::unknownRequest;
    return server->decideAwayApproval(requestID, allow);
}

QuestionAnswerOutcome SessionTracker::answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                                         const std::vector<std::vector<int>>& answers) {
    if (isNativeCodexRequest(requestID) || isOtherSourceRequest(requestID)) return QuestionAnswerOutcome::unknownRequest;
    auto server = currentServer();
    if (!server) return QuestionAnswerOutcome::unknownRequest;
    return server->answerAwayQuestion(requestID, digest, answers);
}

}  // namespace vazadar
