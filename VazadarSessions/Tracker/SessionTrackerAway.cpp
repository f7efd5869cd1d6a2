// The Away engine's holds, decisions and answers, routed by the holder of each request.
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Tasks/OnceCompletion.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

void SessionTracker::extendAwayHold(const std::string& requestID, Date until) {
    if (isNativeCodex(requestHolder(requestID))) return;
    if (auto server = currentServer()) server->extendHold(requestID, until);
}

void SessionTracker::releaseAwayHold(const std::string& requestID) {
    if (isNativeCodex(requestHolder(requestID))) return;
    if (auto server = currentServer()) server->queue().sync([&] { server->releaseHeldNow(requestID); });
}

ApprovalDecisionOutcome SessionTracker::decideAwayApproval(const std::string& requestID, bool allow) {
    switch (requestHolder(requestID)) {
    case RequestHolder::codexAppServer:
    case RequestHolder::codexDesktop: {
        if (onState()) return ApprovalDecisionOutcome::unknownRequest;
        auto lookup = stateQueue_->sync([&] { return codexRoute_->lookupAway(requestID, allow); });
        if (lookup.immediate) return *lookup.immediate;
        if (!lookup.request) return ApprovalDecisionOutcome::unknownRequest;
        auto box = std::make_shared<OutcomeBox<ApprovalDecisionOutcome>>();
        deliverDecision(*lookup.request, allow, box);
        return box->wait(env_.awayDecisionWait, ApprovalDecisionOutcome::unknownRequest, ApprovalDecisionOutcome::sent);
    }
    case RequestHolder::antigravity:
    case RequestHolder::kimi:
    case RequestHolder::adapter: return ApprovalDecisionOutcome::unknownRequest;
    case RequestHolder::hookServer: break;
    }
    auto server = currentServer();
    return server ? server->decideAwayApproval(requestID, allow) : ApprovalDecisionOutcome::unknownRequest;
}

QuestionAnswerOutcome SessionTracker::answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                                         const Answers& answers) {
    switch (requestHolder(requestID)) {
    case RequestHolder::codexDesktop: {
        if (onState()) return QuestionAnswerOutcome::unknownRequest;
        auto box = std::make_shared<OutcomeBox<QuestionAnswerOutcome>>();
        std::weak_ptr<SessionTracker> weak = weak_from_this();
        stateQueue_->async([weak, box, requestID, digest, answers] {
            auto self = weak.lock();
            if (!self) return box->complete(QuestionAnswerOutcome::disabled);
            self->codexRoute_->answerDesktop(
                requestID, digest, answers,
                onceCompletion<QuestionAnswerOutcome>([box](QuestionAnswerOutcome outcome) { box->complete(outcome); }),
                [box] { return box->handOver(); });
        });
        return box->wait(env_.awayDecisionWait, QuestionAnswerOutcome::unknownRequest, QuestionAnswerOutcome::sent);
    }
    case RequestHolder::codexAppServer:
    case RequestHolder::antigravity:
    case RequestHolder::kimi:
    case RequestHolder::adapter: return QuestionAnswerOutcome::unknownRequest;
    case RequestHolder::hookServer: break;
    }
    auto server = currentServer();
    return server ? server->answerAwayQuestion(requestID, digest, answers) : QuestionAnswerOutcome::unknownRequest;
}

void SessionTracker::deliverDecision(const PendingApprovalInfo& info, bool allow,
                                     const std::shared_ptr<OutcomeBox<ApprovalDecisionOutcome>>& box) {
    auto complete = onceCompletion<ApprovalDecisionOutcome>([box](ApprovalDecisionOutcome outcome) { box->complete(outcome); });
    if (requestHolder(info.requestID) == RequestHolder::kimi || (!info.appServerTarget && !info.desktopTarget)) {
        if (box->handOver()) decideApproval(info, allow, complete);
        return;
    }
    // Native Codex routes run on the state queue; a waiter that already gave up cancels them.
    bool appServer = info.appServerTarget.has_value();
    std::weak_ptr<SessionTracker> weak = weak_from_this();
    stateQueue_->async([weak, info, allow, box, complete, appServer] {
        auto self = weak.lock();
        if (!self) return box->complete(ApprovalDecisionOutcome::disabled);
        auto handOver = [box] { return box->handOver(); };
        if (appServer) self->codexRoute_->decideAppServer(info, allow, complete, handOver);
        else self->codexRoute_->decideDesktop(info, allow, complete, handOver);
    });
}

}  // namespace vazadar
