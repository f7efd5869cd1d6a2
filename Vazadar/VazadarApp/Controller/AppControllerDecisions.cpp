// Permission decisions from the keypad, from panes and from the popover, and the predicates
// that say whether the focused request may be decided now.
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Popover/RequestDetailModel.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"

namespace vazadar {

namespace {
constexpr double feedbackSeconds = 1.0;

bool isNative(const PendingApprovalInfo& request) { return request.desktopTarget || request.appServerTarget; }

bool sameRequest(const std::optional<PendingApprovalInfo>& pending, const PendingApprovalInfo& request) {
    return pending && pending->requestID == request.requestID && *pending == request;
}
}  // namespace

// MARK: availability

ApprovalAvailability::Facts AppController::approvalFacts() const {
    ApprovalAvailability::Facts facts;
    facts.demoPlaying = demoSceneID_.has_value();
    facts.displayAway = displayAway_.any();
    facts.focused = focusedSession();
    facts.canDecideNative = [tracker = tracker_](const PendingApprovalInfo& info) {
        return tracker->canDecideApproval(info);
    };
    facts.phonePadEnabled = phonePadEnabled();
    facts.activePhoneIsAway = activePhoneConnectionID_ &&
                              phonePadStatus_.relayTunnelConnectionIDs.contains(*activePhoneConnectionID_);
    facts.keypadKeysHeld = !hardwareContacts_.empty();
    return facts;
}

bool AppController::phonePadEnabled() const {
    return defaults_->boolean(AppPrefs::phonePadEnabledKey).value_or(false);
}
bool AppController::canAnswerFocusedApproval(bool ignoringDisplayAway) const {
    return ApprovalAvailability::canAnswerFocusedApproval(approvalFacts(), ignoringDisplayAway);
}
bool AppController::demoApprovalGateOpen() const { return ApprovalAvailability::demoApprovalGateOpen(approvalFacts()); }
bool AppController::canDecide(bool allow) const { return ApprovalAvailability::canDecide(approvalFacts(), allow); }
bool AppController::phoneInputAllowed() const { return ApprovalAvailability::phoneInputAllowed(approvalFacts()); }
bool AppController::canDecideFromPhone(bool allow) const {
    return ApprovalAvailability::canDecideFromPhone(approvalFacts(), allow);
}

bool AppController::presentedFor(const std::string& uid, const PendingApprovalInfo& request) {
    const auto presented = frameLoop_->presentedNativeDeny();
    return presented && presented->first == uid && presented->second.requestID == request.requestID &&
           presented->second == request;
}

// MARK: allow hold

void AppController::startAllowHold() {
    beginAllowHold([this](bool allow) { return canDecide(allow); });
}

void AppController::beginAllowHold(const std::function<bool(bool)>& canDecideNow) {
    if (demoSceneID_) {
        if (demoApprovalGateOpen()) frameLoop_->setAllowHold(true);
        return;
    }
    const auto focused = canDecideNow(true) ? focusedSession() : std::nullopt;
    if (!focused || !focused->canAnswerApproval() || !focused->pendingApproval) {
        logAllowHoldRefusal();
        return;
    }
    const auto& request = *focused->pendingApproval;
    if (request.appServerTarget && !presentedFor(focused->uid(), request)) {
        AppLog::log("keypad decision: allow hold not armed (agent=" + focused->agent.rawValue +
                    " reason=request not presented)");
        return;
    }
    allowHoldRequest_ = std::make_pair(focused->uid(), request);
    frameLoop_->setAllowHold(true);
}

void AppController::armAllowHold() { logAllowHoldRefusal(); }

void AppController::logAllowHoldRefusal() {
    const auto facts = approvalFacts();
    if (const auto reason = ApprovalAvailability::allowRefusalReason(facts))
        AppLog::log("keypad decision: allow hold not armed (agent=" + facts.focused->agent.rawValue +
                    " reason=" + *reason + ")");
}

void AppController::endAllowHold() { cancelAllowHold(); }

void AppController::cancelAllowHold() {
    if (!demoSceneID_) allowHoldRequest_.reset();
    frameLoop_->setAllowHold(false);
}

void AppController::completeAllowHold() {
    if (demoSceneID_) {
        AppLog::log("demo press: allow (the scene plays its outcome; nothing reaches an agent)");
        frameLoop_->setAllowHold(false);
        return;
    }
    if (!allowHoldRequest_) return;
    const auto [uid, request] = *allowHoldRequest_;
    const auto focused = focusedSession();
    const bool current = takeover_.isSeized() && focused && focused->uid() == uid &&
                         sameRequest(focused->pendingApproval, request) && canDecide(true);
    if (!current) {
        AppLog::log("keypad decision: allow hold dropped (the pad no longer shows its request)");
    } else if (!request.appServerTarget || presentedFor(uid, request)) {
        dispatchApprovalDecision(request, uid, true);
    }
    cancelAllowHold();
}

// MARK: deny press

void AppController::beginDenyPress() {
    if (demoSceneID_) return;
    denyPressRequest_.reset();
    const auto focused = focusedSession();
    if (!focused || !focused->canAnswerApproval() || !focused->pendingApproval) return;
    const auto& request = *focused->pendingApproval;
    const auto uid = focused->uid();
    const auto dropped = [&](const std::string& reason) {
        AppLog::log("keypad decision: native deny dropped session=" + uid + " reason=" + reason);
    };
    if (!canDecide(false)) {
        if (isNative(request)) dropped("not pending");
        return;
    }
    if (isNative(request)) {
        const auto presented = frameLoop_->presentedNativeDeny();
        if (!presented) return dropped("no presented frame");
        if (presented->first != uid || !sameRequest(presented->second, request)) return dropped("request changed");
    }
    denyPressRequest_ = std::make_pair(uid, request);
}

void AppController::denyPresentedRequest() {
    if (demoSceneID_) {
        AppLog::log("demo press: deny (the scene plays its outcome; nothing reaches an agent)");
        return;
    }
    if (!denyPressRequest_) return;
    const auto [uid, request] = *denyPressRequest_;
    denyPressRequest_.reset();
    const auto dropped = [&](const std::string& reason) {
        if (isNative(request)) AppLog::log("keypad decision: native deny dropped session=" + uid + " reason=" + reason);
    };
    const auto focused = focusedSession();
    if (!takeover_.isSeized() || !canDecide(false) || !focused || focused->uid() != uid ||
        !sameRequest(focused->pendingApproval, request)) {
        return dropped("request changed or not pending");
    }
    if (isNative(request) && !presentedFor(uid, request)) return dropped("no presented frame or request changed");
    dispatchApprovalDecision(request, uid, false);
}

// MARK: delivery and feedback

void AppController::dispatchApprovalDecision(const PendingApprovalInfo& request, const std::string& uid, bool allow) {
    if (demoSceneID_) {
        AppLog::log("keypad decision absorbed (demo mode): session=" + uid + " tool=" + request.toolName);
        return;
    }
    tracker_->decideApproval(request, allow,
                             [weak = weak_from_this(), main = main_, request, uid, allow](ApprovalDecisionOutcome outcome) {
                                 const auto finish = [weak, request, uid, allow, outcome] {
                                     if (auto self = weak.lock()) self->handleApprovalOutcome(outcome, request, uid, allow);
                                 };
                                 if (main->isCurrent()) finish();
                                 else main->post(finish);
                             });
}

void AppController::handleApprovalOutcome(ApprovalDecisionOutcome outcome, const PendingApprovalInfo& request,
                                          const std::string& uid, bool allow) {
    checkOnMain(__func__);
    AppLog::log(std::string("keypad decision: ") + (allow ? "allow" : "deny") + " session=" + uid +
                " tool=" + request.toolName + " -> " + std::string(toString(outcome)));
    if (padMode() != PadMode::focus(uid)) return;
    const auto focused = focusedSession();
    if (focused && focused->pendingApproval && !(*focused->pendingApproval == request)) return;
    ApprovalFeedback feedback;
    switch (outcome) {
        case ApprovalDecisionOutcome::delivered:
            if (telemetry_) telemetry_->recordApproval(allow);
            feedback = allow ? ApprovalFeedback::allowed : ApprovalFeedback::denied;
            break;
        case ApprovalDecisionOutcome::sent: feedback = ApprovalFeedback::sent; break;
        default: cancelKeyInteractions(); return;
    }
    frameLoop_->showApprovalFeedback(feedback, feedbackSeconds);
    main_->schedule(feedbackSeconds, [weak = weak_from_this(), uid, request] {
        if (auto self = weak.lock()) self->expireApprovalFeedback(uid, request);
    });
}

void AppController::expireApprovalFeedback(const std::string& uid, const PendingApprovalInfo& request) {
    if (padMode() != PadMode::focus(uid)) return;
    const bool busy = allowHoldRequest_ || sendHoldState_;
    const auto focused = focusedSession();
    const bool question = focused && focused->pendingQuestion;
    const bool sameOrNone = !focused || !focused->pendingApproval || *focused->pendingApproval == request;
    if (!busy && !question && sameOrNone) cancelKeyInteractions();
}

// MARK: panes and the popover

bool AppController::handlePaneDecision(PaneFocusRole role, const std::optional<PanePresentedApproval>& allowShown,
                                       const std::optional<PanePresentedApproval>& denyShown,
                                       const std::optional<PanePresentedQuestion>& question,
                                       std::optional<int32_t> peerPID) {
    checkOnMain(__func__);
    if (role != PaneFocusRole::other && paneClientIsFocusedAgent(peerPID)) return false;
    if (role == PaneFocusRole::allow || role == PaneFocusRole::deny) {
        const bool allow = role == PaneFocusRole::allow;
        if (demoSceneID_) {
            AppLog::log(std::string("demo press: ") + (allow ? "allow" : "deny") +
                        " (the scene plays its outcome; nothing reaches an agent)");
            return true;
        }
        const auto& shown = allow ? allowShown : denyShown;
        const auto focused = focusedSession();
        if (!canDecide(allow) || !focused || !focused->canAnswerApproval() || !focused->pendingApproval || !shown ||
            shown->sessionUID != focused->uid() || !sameRequest(focused->pendingApproval, shown->request)) {
            return false;
        }
        const bool decided = decideOnScreen(*focused, allow);
        return allow ? decided : true;
    }
    if (role != PaneFocusRole::send) return false;
    if (demoSceneID_) return true;
    if (!canSendFocusedQuestionNow()) return false;
    const auto focused = focusedSession();
    if (!focused || !focused->pendingQuestion) return false;
    const auto it = questionPickers_.find(focused->uid());
    if (it == questionPickers_.end()) return false;
    const auto picker = it->second;
    const auto& info = picker.info();
    if (!info.isWithinAnswerWindow(Date::now()) || !picker.canSend() || !info.requestID || !info.digest) return false;
    if (focused->pendingQuestion->requestID != info.requestID) return false;
    if (!question || question->sessionUID != focused->uid() || question->requestID != *info.requestID) return false;
    sendQuestionAnswer(*focused, picker, *info.requestID, *info.digest);
    return true;
}

bool AppController::onScreenChecks(const SessionSnapshot& shown, std::optional<bool> allow,
                                   const std::optional<SessionTrackerExtras::Answers>& answers) const {
    if (demoSceneID_) return false;
    std::optional<SessionSnapshot> live;
    for (const auto& session : sessions_)
        if (session.uid() == shown.uid()) {
            live = session;
            break;
        }
    if (!RequestDetailModel{shown}.answerableOnScreen(live, true, Date::now())) return false;
    if (allow) return shown.pendingApproval && shown.pendingApproval->supportsDecision(*allow);
    const auto& question = shown.pendingQuestion;
    if (!question || !question->requestID || !question->digest || !answers) return false;
    std::vector<std::vector<int64_t>> picks;
    for (const auto& list : *answers) picks.emplace_back(list.begin(), list.end());
    return RequestDetailModel::picksAreValid(picks, *question);
}

bool AppController::decideOnScreen(const SessionSnapshot& shown, bool allow) {
    checkOnMain(__func__);
    if (!onScreenChecks(shown, allow, std::nullopt)) return false;
    if (tracker_->decideHeldApproval(shown.pendingApproval->requestID, allow) != ApprovalDecisionOutcome::delivered)
        return false;
    if (telemetry_) telemetry_->recordApproval(allow);
    return true;
}

bool AppController::decideOnScreen(const SessionSnapshot& shown, bool allow,
                                   std::function<void(ApprovalDecisionOutcome)> completion) {
    if (!decideForPane(shown, allow, completion)) {
        if (completion) completion(ApprovalDecisionOutcome::unknownRequest);
        return false;
    }
    return true;
}

bool AppController::decideForPane(const SessionSnapshot& shown, bool allow,
                                  std::function<void(ApprovalDecisionOutcome)> completion) {
    checkOnMain(__func__);
    if (!onScreenChecks(shown, allow, std::nullopt)) return false;
    const auto approval = *shown.pendingApproval;
    tracker_->decideApproval(approval, allow,
                             [weak = weak_from_this(), main = main_, shown, approval, allow,
                              completion = std::move(completion)](ApprovalDecisionOutcome outcome) {
                                 main->post([weak, shown, approval, allow, completion, outcome] {
                                     auto self = weak.lock();
                                     if (!self) {
                                         if (completion) completion(ApprovalDecisionOutcome::unknownRequest);
                                         return;
                                     }
                                     self->finishOnScreenDecision(outcome, shown, approval, allow, completion);
                                 });
                             });
    return true;
}

void AppController::finishOnScreenDecision(ApprovalDecisionOutcome outcome, const SessionSnapshot& shown,
                                           const PendingApprovalInfo& approval, bool allow,
                                           const std::function<void(ApprovalDecisionOutcome)>& completion) {
    checkOnMain(__func__);
    for (const auto& session : sessions_) {
        if (session.uid() != shown.uid()) continue;
        if (session.pendingApproval && !(*session.pendingApproval == approval)) {
            if (completion) completion(ApprovalDecisionOutcome::unknownRequest);
            return;
        }
        break;
    }
    if (outcome == ApprovalDecisionOutcome::delivered && telemetry_) telemetry_->recordApproval(allow);
    if (completion) completion(outcome);
}

bool AppController::answerOnScreen(const SessionSnapshot& shown, const SessionTrackerExtras::Answers& answers) {
    checkOnMain(__func__);
    if (!onScreenChecks(shown, std::nullopt, answers)) return false;
    const auto& question = *shown.pendingQuestion;
    return tracker_->answerHeldQuestion(*question.requestID, *question.digest, answers) ==
           QuestionAnswerOutcome::delivered;
}

}  // namespace vazadar
