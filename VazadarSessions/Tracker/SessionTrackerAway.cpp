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
        AwayLookup lookup = stateQueue_->sync([&] { return lookupAwayApproval(requestID, allow); });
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
            self->answerDesktopQuestion(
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

SessionTracker::AwayLookup SessionTracker::lookupAwayApproval(const std::string& requestID, bool allow) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (!enabled_.contains(AgentKind::codex) || !codexNativeApproval()) return {ApprovalDecisionOutcome::disabled, {}};
    auto info = findPendingApproval(requestID);
    if (!info) return {ApprovalDecisionOutcome::unknownRequest, {}};
    // Only requests of this computer are decided from the phone.
    bool local = false;
    if (requestHolder(requestID) == RequestHolder::codexAppServer)
        local = info->appServerTarget && info->appServerTarget->host == "local" && canDecideAppServerApproval(*info);
    else
        local = info->desktopTarget && info->desktopTarget->hostID == "local" && info->desktopTarget->identity == requestID;
    if (!local) return {ApprovalDecisionOutcome::unknownRequest, {}};
    if (env_.now().timeIntervalSince(info->requestedAt) > info->maxAgeSeconds) return {ApprovalDecisionOutcome::expired, {}};
    if (!info->supportsDecision(allow)) return {ApprovalDecisionOutcome::unknownRequest, {}};
    return {std::nullopt, std::move(info)};
}

std::optional<PendingApprovalInfo> SessionTracker::findPendingApproval(const std::string& requestID) const {
    for (const auto& snapshot : lastPublished_)
        if (snapshot.agent == AgentKind::codex && snapshot.host == "local" && snapshot.pendingApproval &&
            snapshot.pendingApproval->requestID == requestID)
            return snapshot.pendingApproval;
    // Requests no published session lists yet, as their holder shows them.
    RequestHolder holds = requestHolder(requestID);
    if (auto owner = isNativeCodex(holds) ? holder(holds) : nullptr) return owner->pendingApproval(requestID);
    return std::nullopt;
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
        if (appServer) self->decideAppServerApproval(info, allow, complete, handOver);
        else self->decideDesktopApproval(info, allow, complete, handOver);
    });
}

}  // namespace vazadar
