#include "VazadarSessions/Sources/Codex/CodexDecisionRoute.hpp"

#include <utility>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

CodexDecisionRoute::CodexDecisionRoute(std::shared_ptr<SerialQueue> queue, CodexDecisionHost& host)
    : queue_(std::move(queue)), host_(host) {}

void CodexDecisionRoute::decideAppServer(const PendingApprovalInfo& info, bool allow,
                                         std::function<void(ApprovalDecisionOutcome)> completion,
                                         const HandOver& handOver) const {
    VAZADAR_DCHECK_ON(queue_);
    if (!host_.codexDecisionsOn()) return completion(ApprovalDecisionOutcome::disabled);
    const auto& target = *info.appServerTarget;
    // One holder keeps the approval sources of this computer and of every remote host.
    auto owner = host_.holder(RequestHolder::codexAppServer);
    if (!owner) return completion(ApprovalDecisionOutcome::unknownRequest);
    // The request must still stand exactly as the key showed it.
    if (owner->pendingApproval(info.requestID) != std::optional(info) || target.identity != info.requestID)
        return completion(ApprovalDecisionOutcome::unknownRequest);
    if (handOver && !handOver()) return;
    owner->decide(info, allow, std::move(completion));
}

void CodexDecisionRoute::decideDesktop(const PendingApprovalInfo& info, bool allow,
                                       std::function<void(ApprovalDecisionOutcome)> completion,
                                       const HandOver& handOver) const {
    VAZADAR_DCHECK_ON(queue_);
    if (!host_.codexDecisionsOn()) return completion(ApprovalDecisionOutcome::disabled);
    if (host_.decisionNow().timeIntervalSince(info.requestedAt) > info.maxAgeSeconds)
        return completion(ApprovalDecisionOutcome::expired);
    const auto& target = *info.desktopTarget;
    auto owner = host_.holder(RequestHolder::codexDesktop);
    // The bus answers only the one pending request of a thread on this computer, as it shows it now.
    bool decidable = info.requestID == target.identity && target.hostID == "local" && info.supportsDecision(allow) &&
                     info.decisionValue(allow).has_value() && owner &&
                     owner->pendingApproval(info.requestID) == std::optional(info);
    if (!decidable) return completion(ApprovalDecisionOutcome::unknownRequest);
    if (handOver && !handOver()) return;
    owner->decide(info, allow, std::move(completion));
}

void CodexDecisionRoute::answerDesktop(const std::string& requestID, const std::string& digest, const Answers& answers,
                                       std::function<void(QuestionAnswerOutcome)> completion,
                                       const HandOver& handOver) const {
    VAZADAR_DCHECK_ON(queue_);
    if (!host_.codexDecisionsOn()) return completion(QuestionAnswerOutcome::disabled);
    auto owner = host_.holder(RequestHolder::codexDesktop);
    auto question = owner ? owner->pendingQuestion(requestID) : std::nullopt;
    if (!question || question->requestID != std::optional(requestID)) return completion(QuestionAnswerOutcome::unknownRequest);
    if (host_.decisionNow().timeIntervalSince(question->requestedAt) > questionAnswerWindow)
        return completion(QuestionAnswerOutcome::expired);
    if (question->digest != std::optional(digest)) return completion(QuestionAnswerOutcome::stale);
    // The holder encodes the answers and reports invalid when they do not fit.
    if (handOver && !handOver()) return;
    owner->answer(requestID, digest, answers, std::move(completion));
}

bool CodexDecisionRoute::canDecideAppServer(const PendingApprovalInfo& approval) const {
    VAZADAR_DCHECK_ON(queue_);
    if (!approval.appServerTarget || !host_.codexDecisionsOn()) return false;
    const std::string& host = approval.appServerTarget->host;
    if (host != "local" && host_.isRemoteHostDown(host)) return false;
    auto owner = host_.holder(RequestHolder::codexAppServer);
    return owner && owner->canDecide(approval);
}

CodexDecisionRoute::AwayLookup CodexDecisionRoute::lookupAway(const std::string& requestID, bool allow) const {
    VAZADAR_DCHECK_ON(queue_);
    if (!host_.codexDecisionsOn()) return {ApprovalDecisionOutcome::disabled, {}};
    auto info = findPending(requestID);
    if (!info) return {ApprovalDecisionOutcome::unknownRequest, {}};
    // Only requests of this computer are decided from the phone.
    bool local = false;
    if (requestHolder(requestID) == RequestHolder::codexAppServer)
        local = info->appServerTarget && info->appServerTarget->host == "local" && canDecideAppServer(*info);
    else
        local = info->desktopTarget && info->desktopTarget->hostID == "local" && info->desktopTarget->identity == requestID;
    if (!local) return {ApprovalDecisionOutcome::unknownRequest, {}};
    if (host_.decisionNow().timeIntervalSince(info->requestedAt) > info->maxAgeSeconds)
        return {ApprovalDecisionOutcome::expired, {}};
    if (!info->supportsDecision(allow)) return {ApprovalDecisionOutcome::unknownRequest, {}};
    return {std::nullopt, std::move(info)};
}

std::optional<PendingApprovalInfo> CodexDecisionRoute::findPending(const std::string& requestID) const {
    VAZADAR_DCHECK_ON(queue_);
    for (const auto& snapshot : host_.lastPublished())
        if (snapshot.agent == AgentKind::codex && snapshot.host == "local" && snapshot.pendingApproval &&
            snapshot.pendingApproval->requestID == requestID)
            return snapshot.pendingApproval;
    // Requests no published session lists yet, as their holder shows them.
    RequestHolder holds = requestHolder(requestID);
    if (auto owner = isNativeCodex(holds) ? host_.holder(holds) : nullptr) return owner->pendingApproval(requestID);
    return std::nullopt;
}

}  // namespace vazadar
