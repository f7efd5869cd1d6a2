// A paired phone as a second keypad: its presses count only while the presentation it showed
// is the one the keypad would show now; and the controller's reaction to the service's status.
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/KeyActions/AwayBridgeRules.hpp"
#include "Vazadar/VazadarApp/KeyActions/KeysWhileAwayGate.hpp"
#include "Vazadar/VazadarApp/KeyActions/PhonePress.hpp"
#include "Vazadar/VazadarApp/KeyActions/PresentationIdentity.hpp"
#include "Vazadar/VazadarApp/KeyActions/QuestionRoute.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"

namespace vazadar {

namespace {
constexpr std::string_view phoneRenderModesKey = "vazadar.app.phoneRenderModes";
constexpr int testInputEndedStatus = 409;
}  // namespace

KeyInputHandler& AppController::phoneKeyInput() {
    if (!phoneKeyInput_) {
        phoneInputTarget_ = std::make_unique<PhonePadInputTarget>(*this, *this);
        phoneKeyInput_ = std::make_unique<KeyInputHandler>(*phoneInputTarget_, keyInputNow(), keyInputSchedule());
        phoneKeyInput_->setInputValidity([this] { return phonePresentationIsCurrent(); });
    }
    return *phoneKeyInput_;
}

KeyInputHandler::Now AppController::keyInputNow() const {
    if (testConfiguration_ && testConfiguration_->keyInputNow) return testConfiguration_->keyInputNow;
    return &KeyInputHandler::defaultNow;
}

KeyInputHandler::Schedule AppController::keyInputSchedule() const {
    if (testConfiguration_ && testConfiguration_->keyInputSchedule) return testConfiguration_->keyInputSchedule;
    return KeyInputHandler::defaultSchedule(*main_);
}

// MARK: presentation

std::string AppController::currentPresentationIdentity() const {
    PresentationIdentity::Inputs inputs;
    inputs.sessions = sessions_;
    inputs.page = topicPresentation_ ? topicNavigation_.activePage() : frameLoop_->page();
    inputs.mode = frameLoop_->padMode();
    inputs.question = currentQuestionView();
    inputs.answerAgents = makeFrameTuning().keypadAnswerAgents;
    inputs.topics = topicPresentation_;
    inputs.canDecide = [tracker = tracker_](const PendingApprovalInfo& info) { return tracker->canDecideApproval(info); };
    return PresentationIdentity::compute(inputs);
}

bool AppController::phoneLeaseCurrent() const {
    if (!activePhoneInputTicket_ || !activePhoneInputTicket_->isValid()) return false;
    const auto& lease = activePhoneInputTicket_->presentation;
    return lease && lease->isValid() && lease->map == currentPresentationIdentity();
}

bool AppController::phonePresentationIsCurrent() const {
    if (!phoneInputAllowed() || !activePhoneInputTicket_ || !activePhoneInputTicket_->isValid()) return false;
    return demoSceneID_ || phoneLeaseCurrent();
}

// MARK: presses

void AppController::receivePhoneInput(const std::string& connectionID, int64_t key, bool isDown, PadInputTicket ticket) {
    main_->post([weak = weak_from_this(), connectionID, key, isDown, ticket = std::move(ticket)] {
        auto self = weak.lock();
        if (!self) return;
        if (ticket.isValid()) {
            self->activePhoneConnectionID_ = connectionID;
            self->activePhoneInputTicket_ = ticket;
            self->handlePhonePress(key, isDown);
        }
        self->phonePad_->inputHandled();
    });
}

void AppController::handlePhonePress(int64_t key, bool isDown) {
    checkOnMain(__func__);
    if (displayAway_.any()) reconcileDisplayAway("phone input");
    if (phoneInputAllowed()) {
        if (phoneLeaseCurrent()) {
            auto& handler = phoneKeyInput();
            if (handler.popoverKey()) handler.reset();
            handler.handleKey(PhonePress::event(key, isDown));
            return;
        }
        if (isDown) AppLog::log(PhonePress::mismatchLine(key));
    } else if (isDown) {
        std::set<std::string> away;
        for (const auto reason : displayAway_.reasons()) away.insert(std::string(toString(reason)));
        AppLog::log(PhonePress::refusedLine(key, phonePadEnabled(), away, hardwareContacts_));
    }
    phoneKeyInput().reset();
    phonePad_->refreshLayout();
}

void AppController::cancelPhoneInput(const std::string& connectionID) {
    if (activePhoneConnectionID_ != connectionID) return;
    phoneKeyInput().reset();
    activePhoneInputTicket_.reset();
    activePhoneConnectionID_.reset();
}

// MARK: phone versions of the deciding requirements

std::optional<Date> AppController::phoneQuestionReadyAt() const {
    if (demoSceneID_) return presentedQuestionReadyAt();
    if (!phoneLeaseCurrent()) return std::nullopt;
    const auto lease = activePhoneInputTicket_->presentation;
    const auto view = currentQuestionView();
    if (!view || !lease) return std::nullopt;
    return std::max(QuestionRoute::readyAt(view->shownAt), QuestionRoute::readyAt(lease->receivedAt),
                    [](Date a, Date b) { return a < b; });
}

bool AppController::phoneCanSendQuestion() const {
    if (demoSceneID_) return canSendQuestion();
    return phoneInputAllowed() && canSendFocusedQuestion(phoneQuestionReadyAt(), true);
}

void AppController::phoneBeginSendHold() {
    if (demoSceneID_) return beginSendHold();
    if (!phoneCanSendQuestion()) return;
    const auto state = currentQuestionView();
    if (!state) return;
    sendHoldState_ = state;
    sendHoldArmedAt_ = phoneQuestionReadyAt();
    frameLoop_->setSendHold(true);
}

void AppController::phoneCompleteSendHold() { completeSendHold(!demoSceneID_); }

void AppController::phoneCompleteAllowHold() {
    if (demoSceneID_) return completeAllowHold();
    if (!allowHoldRequest_) return;
    const auto [uid, request] = *allowHoldRequest_;
    const auto focused = focusedSession();
    const bool current = phoneInputAllowed() && phoneLeaseCurrent() && focused && focused->uid() == uid &&
                         focused->pendingApproval && focused->pendingApproval->requestID == request.requestID &&
                         canDecideFromPhone(true);
    if (current && (!request.appServerTarget || presentedFor(uid, request))) dispatchApprovalDecision(request, uid, true);
    cancelAllowHold();
}

void AppController::phoneDenyPresentedRequest() {
    if (demoSceneID_) return denyPresentedRequest();
    if (!phoneInputAllowed() || !phoneLeaseCurrent() || !canDecideFromPhone(false)) return;
    const auto focused = focusedSession();
    if (focused && focused->pendingApproval) dispatchApprovalDecision(*focused->pendingApproval, focused->uid(), false);
}

// MARK: status

void AppController::receivePhonePadStatus(PhonePadStatus status) {
    main_->post([weak = weak_from_this(), status = std::move(status)] {
        if (auto self = weak.lock()) self->applyPhonePadStatus(status);
    });
}

void AppController::applyPhonePadStatus(const PhonePadStatus& status) {
    checkOnMain(__func__);
    phonePadStatus_ = status;
    publishPaneHostState();
    refreshPopoverLayout(false);
    recordPhoneRenderModes(status.renderModes);
    applyPhoneFrameDemand();
    applyKeysWhileAway();
    updateLoopMode();
    if (awayEnabled_ && account_->isSignedIn()) enrolAccountPhonesForRelay();
    changed();
}

void AppController::recordPhoneRenderModes(const std::map<std::string, PadRenderMode>& modes) {
    std::optional<JSONValue> stored;
    if (auto dictionary = defaults_->dictionary(phoneRenderModesKey)) {
        if (auto decoded = JSONValue::fromJSON(*dictionary)) stored = *decoded;
    }
    if (auto merged = AwayBridgeRules::mergedRenderModes(stored, modes)) defaults_->set(phoneRenderModesKey, toJSON(*merged));
}

DetailTileWorker::ImageKeys AppController::phoneTileKeys(const PhonePadStatus& status) {
    // The worker reads a missing layout as one that wants every key, so a layout that wants
    // none keeps an empty set; a phone that draws from the pad state wants no images.
    DetailTileWorker::ImageKeys keys;
    if (status.imageKeys || !status.stateWanted) keys = status.effectiveImageKeys();
    if (!status.imageKeys && status.layouts.empty() && status.connected >= 1 && !status.stateWanted)
        keys[PadTileLayout::standard] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& layout : status.layouts) keys.try_emplace(layout);
    return keys;
}

void AppController::applyPhoneFrameDemand() {
    const bool wanted = phonePadStatus_.connected >= 1;
    frameLoop_->setPhoneWanted(wanted);
    std::unordered_set<PadTileLayout> layouts;
    if (wanted) layouts.insert(phonePadStatus_.layouts.begin(), phonePadStatus_.layouts.end());
    // The key sets first: the layouts' redraw then asks with them.
    frameLoop_->setPhoneImageKeys(wanted ? phoneTileKeys(phonePadStatus_) : DetailTileWorker::ImageKeys{});
    frameLoop_->setPhoneLayouts(std::move(layouts));
    frameLoop_->setPhoneStateWanted(wanted && phonePadStatus_.stateWanted);
}

void AppController::applyKeysWhileAway() {
    const bool awayPhone = awayEnabled_ && awayAllowedOnThisMac_ && phonePadStatus_.connected > 0;
    switch (KeysWhileAwayGate::decide(keysWhileAway_, awayPhone, frameLoopSuspendedForAway_)) {
        case KeysWhileAwayGate::Action::resume:
            frameLoopSuspendedForAway_ = false;
            frameLoop_->resume();
            frameLoop_->stampInput();
            break;
        case KeysWhileAwayGate::Action::suspend:
            frameLoopSuspendedForAway_ = true;
            testInput_->invalidate(testInputEndedStatus);
            frameLoop_->suspend();
            break;
        case KeysWhileAwayGate::Action::none: break;
    }
}

}  // namespace vazadar
