// Hook dispatch on the state queue: decoded events from the intake, supersession of held
// requests and read-only questions, and the hook server's held requests.
#include <algorithm>

#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace {

bool isQuestionKeepingName(const std::string& name) { return name == "PermissionRequest" || name == "Notification"; }

bool isReadOnlyQuestionKeepingName(const std::string& name) {
    return name == "PermissionRequest" || name == "Notification" || name == "PreToolUse";
}

}  // namespace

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
    // Remote Codex and ZCode sessions are replayed by their own road.
    if ((event.agent == AgentKind::codex || event.agent == AgentKind::zcode) && event.host != "local") return;
    TrackerSource* source = stateSource(event.agent);
    if (source && !source->acceptsHookEvent(event)) return;
    supersedeHeldRequests(event);
    updateReadOnlyQuestions(event);
    // ZCode's hooks only feed its held approvals; outside agents' arrive through the adapter API.
    const auto& builtIns = AgentKind::builtIns();
    if (event.agent == AgentKind::zcode || std::find(builtIns.begin(), builtIns.end(), event.agent) == builtIns.end()) return;
    hookSeenAt_[event.agent] = event.receivedAt;
    if (source) source->noteHookEvent(event);
    schedulePublish();
}

void SessionTracker::releaseOnServer(const std::string& requestID) {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::shared_ptr<HookServer> server;
    {
        std::lock_guard lock(publishLock_);
        server = server_;
    }
    if (!server) return;
    releasingHeld_.insert(requestID);
    server->releaseHeld(requestID);
}

void SessionTracker::supersedeHeldRequests(const HookEvent& event) {
    VAZADAR_DCHECK_ON(stateQueue_);
    std::string uid = sessionUID(event.agent, event.host, event.sessionID);
    const std::string& name = event.name.rawValue;
    auto supersedes = [&](const HeldApproval& held) {
        return held.sessionUID == uid && held.agentID == event.agentID && !isQuestionKeepingName(name) &&
               event.receivedAt > held.receivedAt;
    };
    if (auto found = approvals_.find(uid); found != approvals_.end() && supersedes(found->second)) {
        std::string requestID = found->second.requestID;
        approvals_.erase(found);
        releaseOnServer(requestID);
        schedulePublish();
    }
    if (auto found = questionHolds_.find(uid); found != questionHolds_.end() && supersedes(found->second)) {
        std::string requestID = found->second.requestID;
        questionHolds_.erase(found);
        bool onScreen = name == "PostToolUse" && payload::string(event.payload, "tool_name") == std::optional<std::string>("AskUserQuestion");
        recordQuestionRelease(requestID, onScreen ? QuestionRelease::answeredOnScreen : QuestionRelease::closed);
        releaseOnServer(requestID);
        schedulePublish();
    }
}

void SessionTracker::updateReadOnlyQuestions(const HookEvent& event) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (event.agentID || event.agent != AgentKind::claudeCode) return;
    std::string uid = sessionUID(event.agent, event.host, event.sessionID);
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

// Held requests reported by the hook server.

void SessionTracker::applyServerEvent(const ApprovalServerEvent& event, int64_t generation) {
    VAZADAR_DCHECK_ON(stateQueue_);
    ++serverEventsApplied_;
    if (generation != generation_) return;
    applyHeldEvent(event);
    checkHeldRequestMirror();
}

void SessionTracker::applyHeldEvent(const ApprovalServerEvent& event) {
    VAZADAR_DCHECK_ON(stateQueue_);
    if (event.kind == ApprovalServerEvent::Case::released) {
        releasingHeld_.erase(event.requestID);
        if (auto found = approvals_.find(event.sessionUID); found != approvals_.end() && found->second.requestID == event.requestID)
            approvals_.erase(found);
        if (auto found = questionHolds_.find(event.sessionUID);
            found != questionHolds_.end() && found->second.requestID == event.requestID) {
            questionHolds_.erase(found);
            recordQuestionRelease(event.requestID, QuestionRelease::closed);
        }
        schedulePublish();
        return;
    }
    const HeldApproval& held = event.approval;
    if (held.agent == AgentKind::codex) {
        releaseOnServer(held.requestID);
        return;
    }
    if (held.kind.isQuestion) questionHolds_[held.sessionUID] = held;
    else approvals_[held.sessionUID] = held;
    schedulePublish();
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
    if (event.approval.agent == AgentKind::codex) return;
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
    link.owner = self;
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
        ++t->serverEventsSent_;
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
