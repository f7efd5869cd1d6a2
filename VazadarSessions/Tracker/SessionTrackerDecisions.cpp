// Keypad decisions and answers, routed to the holder of each request.

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Tasks/OnceCompletion.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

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

bool SessionTracker::codexDecisionsOn() const {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!enabled_.contains(AgentKind::codex)) return false;
    std::lock_guard lock(controlLock_);
    return keypadAgents_.contains(AgentKind::codex);
}

Date SessionTracker::decisionNow() const { return env_.now(); }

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
            if (appServer) self->codexRoute_->decideAppServer(info, allow, done);
            else self->codexRoute_->decideDesktop(info, allow, done);
        });
        return;
    }
    done(decideHeldApproval(info.requestID, allow));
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
    if (onState()) return codexRoute_->canDecideAppServer(approval);
    return stateQueue_->sync([&] { return codexRoute_->canDecideAppServer(approval); });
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
            self->codexRoute_->answerDesktop(requestID, digest, answers, done);
        });
        return;
    }
    done(answerHeldQuestion(requestID, digest, answers));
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

}  // namespace vazadar
