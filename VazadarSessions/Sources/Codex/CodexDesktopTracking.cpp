#include "VazadarSessions/Sources/Codex/CodexDesktopTracking.hpp"

#include <algorithm>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopThreadTargets.hpp"

namespace vazadar {

namespace {

bool asksUser(SessionActivity activity) {
    return activity == SessionActivity::waitingPermission || activity == SessionActivity::waitingQuestion;
}

ApprovalDecisionOutcome decisionOutcome(CodexDesktopAnswerOutcome outcome) {
    switch (outcome) {
    case CodexDesktopAnswerOutcome::delivered: return ApprovalDecisionOutcome::delivered;
    case CodexDesktopAnswerOutcome::sent: return ApprovalDecisionOutcome::sent;
    default: return ApprovalDecisionOutcome::unknownRequest;
    }
}

QuestionAnswerOutcome answerOutcome(CodexDesktopAnswerOutcome outcome) {
    switch (outcome) {
    case CodexDesktopAnswerOutcome::delivered: return QuestionAnswerOutcome::delivered;
    case CodexDesktopAnswerOutcome::sent: return QuestionAnswerOutcome::sent;
    default: return QuestionAnswerOutcome::unknownRequest;
    }
}

}  // namespace

std::string codexDesktopRequestText(const CodexDesktopBusSource::Request& request) {
    std::string text;
    for (const auto* part : {&request.command, &request.reason, &request.cwd}) {
        if (!*part) continue;
        if (!text.empty()) text += "\n\n";
        text += **part;
    }
    return text;
}

std::shared_ptr<CodexDesktopTracking> CodexDesktopTracking::create(CodexDesktopBusSource::Options options, Hooks hooks) {
    return std::shared_ptr<CodexDesktopTracking>(new CodexDesktopTracking(std::move(options), std::move(hooks)));
}

CodexDesktopTracking::CodexDesktopTracking(CodexDesktopBusSource::Options options, Hooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {}

void CodexDesktopTracking::start() {
    std::weak_ptr<CodexDesktopTracking> weak = weak_from_this();
    Post post = hooks_.post;
    auto log = hooks_.log;
    bus_ = CodexDesktopBusSource::create(
        options_,
        [log](std::string message) {
            if (log) log("desktop bus: " + message);
        },
        [weak, post](const CodexDesktopBusSource::Output& output) {
            post([weak, output] {
                if (auto self = weak.lock()) self->accept(output);
            });
        });
    bus_->start();
}

void CodexDesktopTracking::stop() {
    if (!bus_) return;
    auto bus = bus_;
    bus->queue()->sync([&] { bus->stop(); });
}

void CodexDesktopTracking::setAnswersEnabled(bool enabled) {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    answersEnabled_ = enabled;
}

void CodexDesktopTracking::accept(CodexDesktopBusSource::Output output) {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    output_ = std::move(output);
    refreshTargets();
    hooks_.schedulePublish();
}

void CodexDesktopTracking::refreshTargets() {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    std::set<std::string> pending;
    for (const auto& [id, state] : output_.states)
        if (CodexDesktopBusSource::pendingIsQuestion(state.requests)) pending.insert(id);
    std::vector<std::pair<std::string, CodexThreadState>> remote;
    if (hooks_.remoteThreads) remote = hooks_.remoteThreads();
    auto chosen = desktopThreadTargets(hooks_.localThreads(), remote, pending, hooks_.now(), hooks_.recencyWindow());
    std::map<std::string, std::string> targets;
    std::map<std::string, Date> activities;
    for (const auto& target : chosen) {
        targets[target.id] = target.hostID;
        if (target.activityAt) activities[target.id] = *target.activityAt;
    }
    if (targets == targets_) {
        if (activities == activities_) return;
        activities_ = std::move(activities);
        if (bus_) bus_->updateTargets(chosen);
        return;
    }
    activities_ = std::move(activities);
    targets_ = std::move(targets);
    output_.states = statesMatchingTargets(output_.states, targets_);
    std::erase_if(output_.coveredIDs, [&](const std::string& id) { return !output_.states.contains(id); });
    if (hooks_.log) hooks_.log("desktop bus: selected " + std::to_string(targets_.size()) + " tracked threads");
    if (bus_) bus_->updateTargets(chosen);
}

const CodexDesktopBusSource::ThreadState* CodexDesktopTracking::state(const std::string& threadID) const {
    auto found = output_.states.find(threadID);
    return found == output_.states.end() ? nullptr : &found->second;
}

bool CodexDesktopTracking::covers(const std::string& threadID, const std::string& hostID) const {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    auto target = targets_.find(threadID);
    const auto* s = state(threadID);
    return output_.connected && target != targets_.end() && target->second == hostID &&
           output_.coveredIDs.contains(threadID) && s && s->hostID == hostID;
}

bool CodexDesktopTracking::hasPendingRequest(const std::string& threadID) const {
    const auto* s = state(threadID);
    return s && CodexDesktopBusSource::pendingIsQuestion(s->requests).has_value();
}

void CodexDesktopTracking::correctActivity(const std::string& threadID, const std::string& hostID,
                                           DerivedActivity& activity) const {
    if (!covers(threadID, hostID)) return;
    const auto* s = state(threadID);
    if (auto question = CodexDesktopBusSource::pendingIsQuestion(s->requests)) {
        activity.activity = *question ? SessionActivity::waitingQuestion : SessionActivity::waitingPermission;
        activity.statusDetail = answerInCodex;
    } else if (asksUser(activity.activity)) {
        activity.activity = SessionActivity::idle;
        activity.statusDetail.reset();
    }
}

void CodexDesktopTracking::decorate(SessionSnapshot& snapshot, const CodexThreadState& thread, Date now) const {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    if (!covers(thread.id, "local")) return;
    if (const auto* request = state(thread.id)->request()) snapshot.requestText = codexDesktopRequestText(*request);
    if (!snapshot.pendingApproval) snapshot.pendingApproval = approval(thread.id, now);
    snapshot.pendingQuestion = question(thread, snapshot.activity, "local", snapshot.activitySince, now);
}

std::optional<PendingApprovalInfo> CodexDesktopTracking::approval(const std::string& threadID, Date now) const {
    if (!covers(threadID, "local")) return std::nullopt;
    const auto& requests = state(threadID)->requests;
    if (requests.size() != 1) return std::nullopt;
    const auto& r = requests.front();
    auto offers = [&](const char* d) {
        return std::find(r.allowedDecisions.begin(), r.allowedDecisions.end(), d) != r.allowedDecisions.end();
    };
    if (r.hostID != "local" || !r.canDecide || !(offers("accept") || offers("decline"))) return std::nullopt;
    if (now.timeIntervalSince(r.requestedAt) > approvalMaxAge) return std::nullopt;
    PendingApprovalInfo info;
    info.requestID = r.identity;
    info.toolName = r.toolName;
    info.commandSummary = r.summary;
    info.requestedAt = r.requestedAt;
    info.maxAgeSeconds = approvalMaxAge;
    info.desktopTarget = CodexDesktopApprovalTarget{threadID, r.hostID, r.identity};
    info.command = r.command;
    info.reason = r.reason;
    info.cwd = r.cwd;
    info.availableDecisions = r.allowedDecisions;
    return info;
}

std::optional<PendingQuestionInfo> CodexDesktopTracking::question(const CodexThreadState& thread, SessionActivity activity,
                                                                  const std::string& host, Date since, Date now) const {
    if (activity != SessionActivity::waitingQuestion) return std::nullopt;
    std::string hostID = desktopHostID(host);
    if (!covers(thread.id, hostID)) {
        const CodexOpenTool* tool = thread.newestBlockingTool();
        if (!tool || tool->questions.empty()) return std::nullopt;
        PendingQuestionInfo info;
        info.questions = tool->questions;
        info.requestedAt = since;
        info.requestText = tool->requestText;
        info.maxAgeSeconds = questionMaxAge;
        return info;
    }
    const auto& requests = state(thread.id)->requests;
    if (requests.size() != 1 || CodexDesktopBusSource::pendingIsQuestion(requests) != std::optional(true) ||
        requests.front().questions.empty())
        return std::nullopt;
    const auto& r = requests.front();
    PendingQuestionInfo info;
    if (host == "local" && r.canAnswerQuestion && answersEnabled_ && now.timeIntervalSince(r.requestedAt) <= questionMaxAge) {
        info.requestID = r.identity;
        if (r.questionAnswer) info.digest = r.questionAnswer->digest;
    }
    info.questions = r.questions;
    info.requestedAt = r.requestedAt;
    info.maxAgeSeconds = questionMaxAge;
    return info;
}

std::optional<PendingApprovalInfo> CodexDesktopTracking::pendingApproval(const std::string& requestID) const {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    for (const auto& [thread, s] : output_.states)
        if (const auto* r = s.request(); r && r->identity == requestID) return approval(thread, hooks_.now());
    return std::nullopt;
}

std::optional<PendingQuestionInfo> CodexDesktopTracking::pendingQuestion(const std::string& requestID) const {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    for (const auto& [thread, s] : output_.states) {
        const auto* r = s.request();
        if (!r || r->identity != requestID || !covers(thread, "local") || s.requests.size() != 1) continue;
        if (r->hostID != "local" || !r->canAnswerQuestion || !r->questionAnswer) return std::nullopt;
        PendingQuestionInfo info;
        info.requestID = r->identity;
        info.digest = r->questionAnswer->digest;
        info.questions = r->questions;
        info.requestedAt = r->requestedAt;
        info.maxAgeSeconds = questionMaxAge;
        return info;
    }
    return std::nullopt;
}

void CodexDesktopTracking::decide(const PendingApprovalInfo& info, bool allow,
                                  std::function<void(ApprovalDecisionOutcome)> completion) {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    auto decision = info.decisionValue(allow);
    const auto& target = info.desktopTarget;
    const auto* s = target ? state(target->threadID) : nullptr;
    const auto* first = s ? s->request() : nullptr;
    bool routable = bus_ && decision && target && covers(target->threadID, target->hostID) && first &&
                    first->hostID == target->hostID && first->identity == target->identity && first->canDecide;
    if (!routable) return completion(ApprovalDecisionOutcome::unknownRequest);
    auto bus = bus_;
    bus->queue()->async([bus, thread = target->threadID, identity = target->identity, decision = *decision,
                         completion = std::move(completion)] {
        bus->decide(thread, identity, decision,
                    [completion](CodexDesktopAnswerOutcome outcome) { completion(decisionOutcome(outcome)); });
    });
}

void CodexDesktopTracking::answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                                  std::function<void(QuestionAnswerOutcome)> completion) {
    VAZADAR_DCHECK_ON(hooks_.stateQueue);
    std::string thread;
    const CodexDesktopBusSource::Request* request = nullptr;
    for (const auto& [id, s] : output_.states)
        if (const auto* r = s.request(); r && r->identity == requestID) {
            thread = id;
            request = r;
        }
    if (!bus_ || !request || !request->questionAnswer) return completion(QuestionAnswerOutcome::unknownRequest);
    if (request->questionAnswer->digest != digest) return completion(QuestionAnswerOutcome::stale);
    if (!CodexDesktopQuestionAnswerSender::answersPayload(answers, request->questionAnswer->questions))
        return completion(QuestionAnswerOutcome::invalid);
    auto bus = bus_;
    bus->queue()->async([bus, thread, requestID, digest, answers, completion = std::move(completion)] {
        bus->submitUserInput(thread, requestID, digest, answers,
                             [completion](CodexDesktopAnswerOutcome outcome) { completion(answerOutcome(outcome)); });
    });
}

}  // namespace vazadar
