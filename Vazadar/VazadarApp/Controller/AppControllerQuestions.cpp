// Questions on the keys: one picker per session, picks and steps, the send hold and the
// answers sent back to the agent that asked.
#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/KeyActions/QuestionRoute.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"

namespace vazadar {

namespace {
constexpr double feedbackSeconds = 1.0;

SessionTrackerExtras::Answers answersOf(const QuestionViewState& state) {
    SessionTrackerExtras::Answers answers;
    for (const auto& list : state.picks) {
        std::vector<int> picked;
        for (const auto option : list) picked.push_back(static_cast<int>(option));
        answers.push_back(std::move(picked));
    }
    return answers;
}
}  // namespace

// MARK: pickers

bool AppController::keepsQuestionPicker(const std::string& uid, const QuestionViewState& state) const {
    if (state.feedback) return true;
    for (const auto& session : sessions_)
        if (session.uid() == uid) return session.pendingQuestion && state.matches(*session.pendingQuestion);
    const auto focused = focusedSession();
    return focused && focused->uid() == uid;
}

std::optional<QuestionPicker> AppController::focusedQuestionView(bool resetting) {
    if (demoSceneID_) return std::nullopt;
    const Date now = Date::now();
    std::erase_if(questionPickers_,
                  [this](const auto& entry) { return !keepsQuestionPicker(entry.first, entry.second.state); });
    const auto focused = focusedSession();
    if (!focused) {
        frameLoop_->setQuestionView(std::nullopt);
        return std::nullopt;
    }
    const auto uid = focused->uid();
    std::optional<QuestionPicker> picker;
    if (auto it = questionPickers_.find(uid); it != questionPickers_.end()) picker = it->second;
    const auto& live = focused->pendingQuestion;
    if (!(picker && (picker->state.feedback || picker->state.sending))) {
        const bool left = picker && picker->info().requestID && (!live || !live->requestID);
        if (live && !live->questions.empty() && !left) {
            if (picker && picker->matches(*live)) {
                if (resetting) {
                    picker->markShown(now);
                    picker->setSendHold(0);
                }
            } else {
                picker = QuestionPicker{QuestionViewState(uid, *live, now)};
            }
        } else if (picker) {
            const auto removed = *picker;
            questionPickers_.erase(uid);
            if (removed.info().requestID) {
                const auto release = tracker_->questionRelease(*removed.info().requestID);
                const bool closed = release == QuestionRelease::closed;
                AppLog::log("keypad question left: session=" + uid + " " + (closed ? "closed" : "answered on screen"));
                questionPickers_[uid] = removed;
                showQuestionFeedback(closed ? QuestionSendMode::closed : QuestionSendMode::answered, uid, false);
                auto it = questionPickers_.find(uid);
                return it == questionPickers_.end() ? std::nullopt : std::optional<QuestionPicker>(it->second);
            }
            picker.reset();
        }
    }
    if (picker) questionPickers_[uid] = *picker;
    else questionPickers_.erase(uid);
    frameLoop_->setQuestionView(picker ? std::optional<QuestionViewState>(picker->state) : std::nullopt);
    return picker;
}

std::optional<std::string> AppController::questionRequestID(const SessionSnapshot& session) const {
    const auto it = questionPickers_.find(session.uid());
    return it == questionPickers_.end() ? std::nullopt : it->second.info().requestID;
}

// MARK: key input target reads

bool AppController::showsQuestion() const { return isFocusMode() && currentQuestionView().has_value(); }

std::optional<QuestionViewState> AppController::currentQuestionView() const {
    if (demoSceneID_) return std::nullopt;
    const auto focused = focusedSession();
    if (!focused) return std::nullopt;
    const auto it = questionPickers_.find(focused->uid());
    if (it == questionPickers_.end()) return std::nullopt;
    const auto& state = it->second.state;
    if (state.feedback || state.sending) return state;
    if (!focused->pendingQuestion || !state.matches(*focused->pendingQuestion)) return std::nullopt;
    return state;
}

std::optional<Date> AppController::presentedQuestionReadyAt() const {
    if (demoSceneID_) return std::nullopt;
    const auto focused = focusedSession();
    if (!focused) return std::nullopt;
    const auto it = questionPickers_.find(focused->uid());
    if (it == questionPickers_.end()) return std::nullopt;
    return frameLoop_->questionPickAllowedAt(it->second.state);
}

std::optional<Date> AppController::questionPickAllowedAt() const { return presentedQuestionReadyAt(); }

std::optional<Date> AppController::questionShownPickAt() const {
    const auto state = currentQuestionView();
    return state ? std::optional<Date>(QuestionRoute::readyAt(state->shownAt)) : std::nullopt;
}

bool AppController::canSendFocusedQuestion(std::optional<Date> notBefore, bool ignoringDisplayAway) const {
    if (!ignoringDisplayAway && displayAway_.any()) return false;
    const auto focused = focusedSession();
    if (!focused || !QuestionRoute::holds(*focused)) return false;
    const auto it = questionPickers_.find(focused->uid());
    if (it == questionPickers_.end()) return false;
    const Date now = Date::now();
    if (!it->second.info().isWithinAnswerWindow(now)) return false;
    if (!notBefore || now < *notBefore) return false;
    return it->second.canSend();
}

bool AppController::canSendQuestion() const {
    if (demoSceneID_) return false;
    return canSendFocusedQuestion(presentedQuestionReadyAt(), false);
}

bool AppController::canSendFocusedQuestionNow() {
    if (demoSceneID_) return canSendQuestion();
    const auto view = focusedQuestionView(false);
    return canSendFocusedQuestion(view ? std::optional<Date>(QuestionRoute::readyAt(view->state.shownAt)) : std::nullopt,
                                  false);
}

bool AppController::hasSeveralQuestions() const {
    if (demoSceneID_) return false;
    const auto focused = focusedSession();
    if (!focused) return false;
    const auto it = questionPickers_.find(focused->uid());
    if (it == questionPickers_.end()) return false;
    const auto& info = it->second.info();
    return info.questions.size() > 1 && (info.isAnswerable() || focused->agent.rawValue != "claude-code");
}

// MARK: picks and steps

bool AppController::changeFocusedPicker(const std::function<bool(QuestionPicker&)>& change) {
    const auto focused = focusedSession();
    if (!focused) return false;
    auto it = questionPickers_.find(focused->uid());
    if (it == questionPickers_.end()) return false;
    auto picker = it->second;
    if (!change(picker)) return false;
    it->second = picker;
    frameLoop_->setQuestionView(picker.state);
    return true;
}

void AppController::pickQuestionOption(int64_t option) {
    if (demoSceneID_) return;
    const auto focused = focusedSession();
    if (!focused || !QuestionRoute::holds(*focused)) return;
    changeFocusedPicker([option](QuestionPicker& picker) { return picker.pick(option, Date::now()); });
}

void AppController::stepQuestion(int64_t step) {
    if (demoSceneID_) return;
    changeFocusedPicker([step](QuestionPicker& picker) { return picker.step(step, Date::now()); });
}

void AppController::advanceQuestion() {
    if (demoSceneID_) return;
    changeFocusedPicker([](QuestionPicker& picker) { return picker.advance(Date::now()); });
}

// MARK: send hold

void AppController::beginSendHold() {
    if (demoSceneID_) return;
    const auto state = currentQuestionView();
    if (!canSendQuestion() || !state) return;
    sendHoldState_ = state;
    sendHoldArmedAt_ = presentedQuestionReadyAt();
    frameLoop_->setSendHold(true);
}

void AppController::endSendHold() { cancelSendHold(); }

void AppController::cancelSendHold() {
    sendHoldState_.reset();
    sendHoldArmedAt_.reset();
    frameLoop_->setSendHold(false);
}

void AppController::sendQuestionAnswer() { completeSendHold(false); }

void AppController::completeSendHold(bool fromPhone) {
    if (demoSceneID_) {
        frameLoop_->setSendHold(false);
        AppLog::log("demo press: send (the scene plays its answer; nothing reaches an agent)");
        return;
    }
    if (!sendHoldState_) return;
    const auto armed = *sendHoldState_;
    const auto armedAt = sendHoldArmedAt_;
    cancelSendHold();
    if (fromPhone ? !phoneLeaseCurrent() : !takeover_.isSeized()) return;
    if (fromPhone ? !phoneCanSendQuestion() : !canSendQuestion()) return;
    const auto focused = focusedSession();
    if (!focused || focused->uid() != armed.uid || !focused->pendingQuestion) return;
    if (focused->pendingQuestion->requestID != armed.info.requestID || !armed.matches(*focused->pendingQuestion)) return;
    const auto readyAt = fromPhone ? phoneQuestionReadyAt() : presentedQuestionReadyAt();
    if (!readyAt || readyAt != armedAt || Date::now() < *readyAt) return;
    if (currentQuestionView() != armed) return;
    const auto it = questionPickers_.find(armed.uid);
    if (it == questionPickers_.end()) return;
    const auto picker = it->second;
    const auto& info = picker.info();
    if (!info.isWithinAnswerWindow(Date::now()) || !picker.canSend() || !info.requestID || !info.digest) return;
    sendQuestionAnswer(*focused, picker, *info.requestID, *info.digest);
}

// MARK: sending and feedback

void AppController::sendQuestionAnswer(const SessionSnapshot& session, const QuestionPicker& picker,
                                       const std::string& requestID, const std::string& digest) {
    const auto uid = session.uid();
    if (demoSceneID_) {
        AppLog::log("keypad answer absorbed (demo mode): session=" + uid);
        return;
    }
    const auto answers = answersOf(picker.state);
    const auto count = picker.state.questionCount();
    if (QuestionRoute::answersAsynchronously(session)) {
        const auto sendID = randomHexToken(16);
        questionSends_[uid] = sendID;
        std::optional<QuestionViewState> shown;
        if (auto it = questionPickers_.find(uid); it != questionPickers_.end()) {
            it->second.beginSending();
            it->second.setSendHold(0);
            shown = it->second.state;
        }
        frameLoop_->setQuestionView(shown);
        tracker_->answerQuestion(requestID, digest, answers,
                                 [weak = weak_from_this(), main = main_, uid, sendID, requestID,
                                  count](QuestionAnswerOutcome outcome) {
                                     main->post([weak, uid, sendID, requestID, count, outcome] {
                                         if (auto self = weak.lock())
                                             self->handleQuestionOutcome(outcome, uid, sendID, requestID, count);
                                     });
                                 });
        return;
    }
    const auto outcome = tracker_->answerHeldQuestion(requestID, digest, answers);
    AppLog::log("keypad answer: session=" + uid + " questions=" + std::to_string(count) + " -> " +
                std::string(toString(outcome)));
    showQuestionFeedback(outcome == QuestionAnswerOutcome::delivered ? QuestionSendMode::sent : QuestionSendMode::notSent,
                         uid, true);
}

void AppController::handleQuestionOutcome(QuestionAnswerOutcome outcome, const std::string& uid,
                                          const std::string& sendID, const std::string& requestID, int64_t questions) {
    checkOnMain(__func__);
    const auto sent = questionSends_.find(uid);
    if (sent == questionSends_.end() || sent->second != sendID) return;
    questionSends_.erase(sent);
    const auto it = questionPickers_.find(uid);
    if (it == questionPickers_.end() || it->second.info().requestID != requestID || !it->second.state.sending) return;
    AppLog::log("keypad answer: session=" + uid + " questions=" + std::to_string(questions) + " -> " +
                std::string(toString(outcome)));
    const auto mode = outcome == QuestionAnswerOutcome::delivered ? QuestionSendMode::answered
                      : outcome == QuestionAnswerOutcome::sent    ? QuestionSendMode::sent
                                                                  : QuestionSendMode::notSent;
    showQuestionFeedback(mode, uid, true);
}

void AppController::showQuestionFeedback(QuestionSendMode mode, const std::string& uid, bool closeAfter) {
    auto it = questionPickers_.find(uid);
    if (it == questionPickers_.end()) return;
    it->second.finish(mode);
    it->second.setSendHold(0);
    frameLoop_->setSendHold(false);
    frameLoop_->setQuestionView(it->second.state);
    main_->schedule(feedbackSeconds, [weak = weak_from_this(), uid, mode, closeAfter] {
        auto self = weak.lock();
        if (!self) return;
        auto kept = self->questionPickers_.find(uid);
        if (kept == self->questionPickers_.end() || kept->second.state.feedback != mode) return;
        self->questionPickers_.erase(kept);
        if (self->padMode() != PadMode::focus(uid)) return;
        if (closeAfter) self->cancelKeyInteractions();
        else self->focusedQuestionView(false);
    });
}

}  // namespace vazadar
