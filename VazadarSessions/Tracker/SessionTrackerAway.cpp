// The Away engine's holds, decisions and answers, routed by the holder of each request.
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarPlatform/Tasks/OnceCompletion.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Tracker/ApprovalInputDigest.hpp"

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

void SessionTracker::syncNativeCodexAwayRequests(const std::vector<SessionSnapshot>& snapshots, Date now) {
    VAZADAR_DCHECK_ON(stateQueue_);
    AwayObserver observer;
    {
        std::lock_guard lock(publishLock_);
        observer = awayApprovalObserver_;
    }
    std::map<std::string, AwayHeldApprovalEvent> active;
    if (enabled_.contains(AgentKind::codex) && codexDecisionsOn()) {
        for (const auto& snapshot : snapshots) {
            if (snapshot.agent != AgentKind::codex || snapshot.host != localHost) continue;
            if (const auto& approval = snapshot.pendingApproval;
                approval && now.timeIntervalSince(approval->requestedAt) <= approval->maxAgeSeconds &&
                (approval->supportsDecision(true) || approval->supportsDecision(false))) {
                bool counts = false;
                RequestHolder holds = requestHolder(approval->requestID);
                if (holds == RequestHolder::codexAppServer) {
                    counts = approval->appServerTarget && approval->appServerTarget->host == localHost;
                } else if (holds == RequestHolder::codexDesktop) {
                    const auto& target = approval->desktopTarget;
                    counts = target && target->hostID == localHost && target->threadID == snapshot.id &&
                             target->identity == approval->requestID;
                }
                auto owner = counts ? holder(holds) : nullptr;
                if (owner && owner->canDecide(*approval)) {
                    std::string text = approval->requestText && !approval->requestText->empty() ? *approval->requestText
                                       : snapshot.requestText && !snapshot.requestText->empty() ? *snapshot.requestText
                                                                                                : approval->commandSummary;
                    active[approval->requestID] =
                        AwayHeldApprovalEvent{approval->requestID, snapshot.uid(), AgentKind::codex, approval->toolName,
                                              approval->commandSummary, std::move(text), approvalInputDigest(*approval),
                                              approval->requestedAt, false, {}};
                }
            }
            const auto& question = snapshot.pendingQuestion;
            if (!question || !question->requestID || !question->digest || !question->isAnswerable() ||
                requestHolder(*question->requestID) != RequestHolder::codexDesktop ||
                now.timeIntervalSince(question->requestedAt) > question->maxAgeSeconds)
                continue;
            // The desktop holder must still show this very question.
            auto owner = holder(RequestHolder::codexDesktop);
            auto shown = owner ? owner->pendingQuestion(*question->requestID) : std::nullopt;
            if (!shown || shown->digest != question->digest) continue;
            std::string text;
            if (question->requestText) {
                text = *question->requestText;
            } else {
                for (size_t i = 0; i < question->questions.size(); ++i)
                    text += (i ? "\n" : "") + question->questions[i].text;
            }
            const std::string summary = question->questions.empty() ? std::string() : question->questions.front().text;
            active[*question->requestID] =
                AwayHeldApprovalEvent{*question->requestID, snapshot.uid(), AgentKind::codex, "AskUserQuestion", summary,
                                      std::move(text), question->digest, question->requestedAt, true, question->questions};
        }
    }
    std::vector<AwayApprovalLifecycleEvent> events;
    for (auto it = activeNativeCodexAwayRequests_.begin(); it != activeNativeCodexAwayRequests_.end();) {
        auto found = active.find(it->first);
        if (found != active.end() && found->second.sessionUID == it->second) {
            ++it;
            continue;
        }
        events.push_back(AwayApprovalLifecycleEvent::released(it->first, it->second));
        it = activeNativeCodexAwayRequests_.erase(it);
    }
    for (auto& [requestID, event] : active) {
        if (activeNativeCodexAwayRequests_.contains(requestID)) continue;
        activeNativeCodexAwayRequests_[requestID] = event.sessionUID;
        events.push_back(AwayApprovalLifecycleEvent::held(std::move(event)));
    }
    if (observer)
        for (const auto& event : events) observer(event);
}

}  // namespace vazadar
