#include "VazadarSessions/Tracker/TrackerHeldRequests.hpp"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Tracker/HeldRequestMirror.hpp"

namespace vazadar {

namespace {

bool isQuestionKeepingName(const std::string& name) { return name == "PermissionRequest" || name == "Notification"; }

bool isReadOnlyQuestionKeepingName(const std::string& name) {
    return name == "PermissionRequest" || name == "Notification" || name == "PreToolUse";
}

}  // namespace

TrackerHeldRequests::TrackerHeldRequests(std::shared_ptr<SerialQueue> queue,
                                         std::unordered_map<AgentKind, TrackerSourceTraits> traits)
    : queue_(queue), traits_(std::move(traits)), zcodeApprovalWatch_(std::move(queue)) {}

bool TrackerHeldRequests::answeredElsewhere(const AgentKind& agent) const {
    auto found = traits_.find(agent);
    return found != traits_.end() && found->second.answersThroughOwnChannel;
}

void TrackerHeldRequests::reset() {
    VAZADAR_DCHECK_ON(queue_);
    approvals_.clear();
    questionHolds_.clear();
    zcodeApprovalWatch_.reset();
    readOnlyQuestions_.clear();
}

// Held requests reported by the hook server.

TrackerHeldRequests::Change TrackerHeldRequests::applyServerEvent(const ApprovalServerEvent& event) {
    VAZADAR_DCHECK_ON(queue_);
    if (event.kind == ApprovalServerEvent::Case::released) {
        releasingHeld_.erase(event.requestID);
        if (auto found = approvals_.find(event.sessionUID); found != approvals_.end() && found->second.requestID == event.requestID)
            approvals_.erase(found);
        if (auto found = questionHolds_.find(event.sessionUID);
            found != questionHolds_.end() && found->second.requestID == event.requestID) {
            questionHolds_.erase(found);
            recordQuestionRelease(event.requestID, QuestionRelease::closed);
        }
        return {.release = {}, .changed = true};
    }
    const HeldApproval& held = event.approval;
    if (answeredElsewhere(held.agent)) return {.release = {held.requestID}, .changed = false};
    if (held.kind.isQuestion) questionHolds_[held.sessionUID] = held;
    else approvals_[held.sessionUID] = held;
    return {.release = {}, .changed = true};
}

void TrackerHeldRequests::noteServerEventApplied() {
    VAZADAR_DCHECK_ON(queue_);
    ++serverEventsApplied_;
}

void TrackerHeldRequests::noteReleasing(const std::string& requestID) {
    VAZADAR_DCHECK_ON(queue_);
    releasingHeld_.insert(requestID);
}

// Requests the tracker lets go of.

TrackerHeldRequests::Change TrackerHeldRequests::supersede(const HookEvent& event, const std::string& uid) {
    VAZADAR_DCHECK_ON(queue_);
    const std::string& name = event.name.rawValue;
    auto supersedes = [&](const HeldApproval& held) {
        return held.sessionUID == uid && held.agentID == event.agentID && !isQuestionKeepingName(name) &&
               event.receivedAt > held.receivedAt;
    };
    Change change;
    if (auto found = approvals_.find(uid); found != approvals_.end() && supersedes(found->second)) {
        change.release.push_back(found->second.requestID);
        approvals_.erase(found);
    }
    if (auto found = questionHolds_.find(uid); found != questionHolds_.end() && supersedes(found->second)) {
        std::string requestID = found->second.requestID;
        questionHolds_.erase(found);
        bool onScreen = name == "PostToolUse" && payload::string(event.payload, "tool_name") == std::optional<std::string>("AskUserQuestion");
        recordQuestionRelease(requestID, onScreen ? QuestionRelease::answeredOnScreen : QuestionRelease::closed);
        change.release.push_back(std::move(requestID));
    }
    change.changed = !change.release.empty();
    return change;
}

void TrackerHeldRequests::updateReadOnlyQuestions(const HookEvent& event, const std::string& uid) {
    VAZADAR_DCHECK_ON(queue_);
    if (event.agentID || event.agent != AgentKind::claudeCode) return;
    const std::string& name = event.name.rawValue;
    std::optional<std::vector<QuestionSpec>> questions;
    if (const JSONValue* value = event.payload.member("tool_questions")) {
        JSON json = toJSON(*value);
        questions = questionSpecs(&json);
    }
    if (questions && !questions->empty() && (name == "PreToolUse" || name == "PermissionRequest")) {
        auto existing = readOnlyQuestions_.find(uid);
        if (existing != readOnlyQuestions_.end() && existing->second.questions == *questions) return;
        PendingQuestionInfo info;
        info.questions = std::move(*questions);
        info.requestedAt = event.receivedAt;
        info.requestText = payload::string(event.payload, "request_text");
        info.shortenedBySource = payload::boolean(event.payload, "request_shortened");
        info.maxAgeSeconds = 600;
        readOnlyQuestions_[uid] = std::move(info);
        return;
    }
    if (isReadOnlyQuestionKeepingName(name)) return;
    readOnlyQuestions_.erase(uid);
}

std::vector<std::string> TrackerHeldRequests::releaseWhere(const std::function<bool(const AgentKind&)>& release) {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<std::string> released;
    for (auto* held : {&approvals_, &questionHolds_})
        std::erase_if(*held, [&](const auto& entry) {
            if (!release(entry.second.agent)) return false;
            released.push_back(entry.second.requestID);
            return true;
        });
    return released;
}

std::optional<std::string> TrackerHeldRequests::releaseSubagentApproval(const std::string& uid, const std::string& agentID) {
    VAZADAR_DCHECK_ON(queue_);
    auto held = approvals_.find(uid);
    if (held == approvals_.end() || held->second.agentID != std::optional<std::string>(agentID)) return std::nullopt;
    std::string requestID = held->second.requestID;
    approvals_.erase(held);
    return requestID;
}

std::optional<std::string> TrackerHeldRequests::noteZCodeActivity(const std::string& uid, SessionActivity activity) {
    VAZADAR_DCHECK_ON(queue_);
    auto found = approvals_.find(uid);
    if (found == approvals_.end() || !zcodeApprovalWatch_.noteActivity(found->second, activity)) return std::nullopt;
    std::string requestID = found->second.requestID;
    approvals_.erase(found);
    return requestID;
}

void TrackerHeldRequests::pruneZCodeWatch() {
    VAZADAR_DCHECK_ON(queue_);
    std::set<std::string> held;
    for (const auto& [_, approval] : approvals_) held.insert(approval.requestID);
    zcodeApprovalWatch_.retainOnly(held);
}

// What snapshots show.

std::optional<PendingApprovalInfo> TrackerHeldRequests::approvalInfo(const std::string& uid, SessionActivity activity) const {
    VAZADAR_DCHECK_ON(queue_);
    if (activity != SessionActivity::waitingPermission) return std::nullopt;
    auto found = approvals_.find(uid);
    if (found == approvals_.end()) return std::nullopt;
    const HeldApproval& held = found->second;
    if (answeredElsewhere(held.agent) || InteractiveTools::contains(held.toolName)) return std::nullopt;
    PendingApprovalInfo info;
    info.requestID = held.requestID;
    info.toolName = held.toolName;
    info.commandSummary = held.commandSummary;
    info.requestText = held.requestText;
    info.shortenedBySource = held.shortenedBySource;
    info.requestedAt = held.receivedAt;
    info.maxAgeSeconds = 120;
    return info;
}

std::optional<PendingQuestionInfo> TrackerHeldRequests::questionInfo(const std::string& uid, SessionActivity activity) const {
    VAZADAR_DCHECK_ON(queue_);
    if (activity != SessionActivity::waitingQuestion) return std::nullopt;
    if (auto found = questionHolds_.find(uid); found != questionHolds_.end() && found->second.kind.isQuestion) {
        const HeldApproval& held = found->second;
        PendingQuestionInfo info;
        info.requestID = held.requestID;
        info.digest = held.kind.digest;
        info.questions = held.kind.questions;
        info.requestedAt = held.receivedAt;
        info.requestText = held.requestText;
        info.shortenedBySource = held.shortenedBySource;
        info.maxAgeSeconds = 600;
        return info;
    }
    if (auto found = readOnlyQuestions_.find(uid); found != readOnlyQuestions_.end()) return found->second;
    return std::nullopt;
}

void TrackerHeldRequests::checkMirror([[maybe_unused]] HookServer& server) const {
#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
    VAZADAR_DCHECK_ON(queue_);
    std::optional<std::vector<HeldApproval>> held;
    // On the server queue no event is sent meanwhile; with none in flight the copies must agree.
    uint64_t applied = serverEventsApplied_;
    server.queue().sync([&] {
        if (serverEventsSent_.load() == applied) held = server.heldApprovals();
    });
    if (!held) return;
    if (auto divergence = heldRequestMirrorDivergence(*held, releasingHeld_, approvals_, questionHolds_)) {
        std::fprintf(stderr, "Held requests diverged: %s\n", divergence->c_str());
        std::abort();
    }
#endif
}

// How held questions ended.

std::optional<QuestionRelease> TrackerHeldRequests::questionRelease(const std::string& requestID) const {
    std::lock_guard lock(releasesLock_);
    for (const auto& [id, release] : questionReleases_)
        if (id == requestID) return release;
    return std::nullopt;
}

void TrackerHeldRequests::recordQuestionRelease(const std::string& requestID, QuestionRelease release) {
    std::lock_guard lock(releasesLock_);
    for (const auto& [id, _] : questionReleases_)
        if (id == requestID) return;
    questionReleases_.emplace_back(requestID, release);
    if (questionReleases_.size() > questionReleaseLimit) questionReleases_.erase(questionReleases_.begin());
}

}  // namespace vazadar
