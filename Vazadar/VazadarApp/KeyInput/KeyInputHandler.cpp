#include "Vazadar/VazadarApp/KeyInput/KeyInputHandler.hpp"

#include <array>
#include <utility>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

namespace {
constexpr std::array<int64_t, 4> optionKeys{0, 1, 2, 6};

std::optional<int64_t> optionPosition(int64_t key) {
    for (size_t i = 0; i < optionKeys.size(); ++i) {
        if (optionKeys[i] == key) return static_cast<int64_t>(i);
    }
    return std::nullopt;
}
}  // namespace

KeyInputHandler::KeyInputHandler(KeyInputTarget& target, Now now, Schedule schedule, WallClock wallClock)
    : target_(target), schedule_(std::move(schedule)), now_(std::move(now)), wallClock_(std::move(wallClock)) {}

KeyInputHandler::~KeyInputHandler() {
    holdTimer_.invalidate();
    chordTimer_.invalidate();
}

double KeyInputHandler::defaultNow() { return monotonicSeconds(); }

KeyInputHandler::Schedule KeyInputHandler::defaultSchedule(MainQueue& queue) {
    return [&queue](double seconds, std::function<void()> action) { return queue.schedule(seconds, std::move(action)); };
}

std::optional<int64_t> KeyInputHandler::agentsKey() {
    static const std::optional<int64_t> key = [] {
        const auto& parts = PadLayoutPlanner::focusParts();
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].is<FocusPart::Agents>()) return std::optional<int64_t>(static_cast<int64_t>(i));
        }
        return std::optional<int64_t>();
    }();
    return key;
}

// MARK: entry points

void KeyInputHandler::handleKey(const KeypadInputEvent& event) {
    target_.noteKeyInput();
    if (!inputAccepted()) {
        if (downKey_ || !pagesDown_.empty()) reset();
        return;
    }
    if (const auto* down = event.as<KeypadInputEvent::KeyDown>()) {
        keyDown(down->index);
    } else if (const auto* up = event.as<KeypadInputEvent::KeyUp>()) {
        keyUp(up->index);
    } else if (const auto* page = event.as<KeypadInputEvent::PageDown>()) {
        pageDown(page->button);
    } else if (const auto* page = event.as<KeypadInputEvent::PageUp>()) {
        pageUp(page->button);
    }
}

void KeyInputHandler::tap(int64_t key) {
    if (key < 0 || key > 8 || downKey_ || !pagesDown_.empty()) return;
    if (popoverKey_) reset();
    handleKey(KeypadInputEvent::keyDown(key));
    if (popoverKey_) reset();
    handleKey(KeypadInputEvent::keyUp(key));
}

void KeyInputHandler::handlePaneInput(int64_t key) {
    if (key < 0 || key > 8 || downKey_ || !pagesDown_.empty()) return;
    if (popoverKey_) reset();
    handleKey(KeypadInputEvent::keyDown(key));
    if (downKey_ == key) runDueHold(key);
    if (popoverKey_) reset();
    handleKey(KeypadInputEvent::keyUp(key));
}

void KeyInputHandler::runDueHold(int64_t key) {
    uint64_t generation = keyGeneration_;
    if (allowHolding_) {
        allowStartedAt_ = now_() - holdSeconds;
        allowHoldElapsed(key, generation);
    } else if (sendHolding_) {
        sendStartedAt_ = now_() - holdSeconds;
        sendHoldElapsed(key, generation);
    } else if (!beganPicker_) {
        if (beganSubagents_) {
            subagentsHoldElapsed(key, generation);
        } else if (gridHubStartedAt_) {
            gridHubStartedAt_ = now_() - holdSeconds;
            hubHoldElapsed(key, generation);
        } else if (!target_.isFocusMode() && !target_.isSubagentFocusMode() && key != 8) {
            sessionHoldElapsed(key, generation);
        }
    } else if (key == 8) {
        if (inputStillValid() && target_.presentationRevision() == downRevision_) {
            holdFired_ = true;
            target_.selectTopic(std::nullopt);
        }
    }
}

void KeyInputHandler::handleScroll(int64_t steps) {
    if (steps == 0 || downKey_ || !pagesDown_.empty()) return;
    if (steps == 1 || steps == -1) {
        PageButton button = steps > 0 ? PageButton::right : PageButton::left;
        if (popoverKey_) reset();
        handleKey(KeypadInputEvent::pageDown(button));
        if (popoverKey_) reset();
        handleKey(KeypadInputEvent::pageUp(button));
        return;
    }
    target_.noteKeyInput();
    if (!inputAccepted()) return;
    step(steps);
}

void KeyInputHandler::reset() {
    ++pageGeneration_;
    endHolds();
    finishPress();
    chordTimer_.invalidate();
    popoverKey_.reset();
    downSubagentUID_.reset();
    downMode_.reset();
    beganSubagents_ = false;
    beganSubagentFocus_ = false;
    pagesDown_.clear();
    gesturePages_.clear();
    chordFired_ = false;
}

// MARK: keys

void KeyInputHandler::keyDown(int64_t key) {
    if (downKey_) return;
    uint64_t generation = ++keyGeneration_;
    downKey_ = key;
    holdFired_ = false;
    holdTimer_.invalidate();
    downTarget_.reset();

    downMode_ = target_.padMode();
    downRevision_ = target_.presentationRevision();
    beganPicker_ = target_.isTopicPickerOpen();
    downTopicID_ = beganPicker_ ? target_.pickerTopicID(key) : std::nullopt;
    bool inFocusViews = downMode_->is<PadMode::Focus>() || downMode_->is<PadMode::Subagents>() ||
                        downMode_->is<PadMode::SubagentFocus>();
    downHubTarget_ = (!beganPicker_ && !inFocusViews && key == 8) ? target_.hubNavigationTarget() : std::nullopt;
    beganSubagents_ = target_.isSubagentsMode();
    beganSubagentFocus_ = target_.isSubagentFocusMode();
    downSubagentUID_ = beganSubagents_ ? target_.subagentID(key) : std::nullopt;
    gridHubStartedAt_.reset();
    questionPress_.reset();
    questionPressArm_.reset();
    beganQuestionPress_ = false;

    if (beganPicker_) {
        startHoldTimer(key, generation, &KeyInputHandler::pickerHoldElapsed);
        return;
    }
    if (beganSubagentFocus_) return;
    if (target_.isFocusMode() && target_.showsQuestion()) {
        questionPressDown(key, generation);
        return;
    }
    if (target_.isFocusMode()) {
        if (key == 4) downTarget_ = target_.focusedSession();
        if (target_.canDenyFocusedRequest() && key == 6) {
            beganDenyPress_ = true;
            target_.beginDenyPress();
        }
        if (key == 8) {
            if (!target_.canAllowFocusedRequest()) {
                target_.armAllowHold();
                return;
            }
            allowHolding_ = true;
            allowStartedAt_ = now_();
            target_.startAllowHold();
            startHoldTimer(8, generation, &KeyInputHandler::allowHoldElapsed);
        }
        return;
    }
    if (beganSubagents_) {
        startHoldTimer(key, generation, &KeyInputHandler::subagentsHoldElapsed);
        return;
    }
    if (key == 8) {
        gridHubStartedAt_ = now_();
        startHoldTimer(8, generation, &KeyInputHandler::hubHoldElapsed);
    } else if (key >= 0 && key < 8) {
        downTarget_ = target_.session(key);
        startHoldTimer(key, generation, &KeyInputHandler::sessionHoldElapsed);
    }
}

void KeyInputHandler::questionPressDown(int64_t key, uint64_t generation) {
    beganQuestionPress_ = true;
    if (key == 4) downTarget_ = target_.focusedSession();
    if (optionPosition(key)) {
        questionPressNeedsProof_ = true;
        questionPressArm_ = target_.questionPickAllowedAt();
    } else if (key == 8) {
        questionPressNeedsProof_ = target_.canSendQuestion();
        questionPressArm_ = questionPressNeedsProof_ ? target_.questionPickAllowedAt() : target_.questionShownPickAt();
    } else {
        questionPressNeedsProof_ = false;
        questionPressArm_ = target_.questionShownPickAt();
    }
    if (wallClock_() >= questionPressArm_.value_or(Date::distantFuture())) {
        questionPress_ = target_.currentQuestionView();
    }
    if (!questionPress_) return;
    if (key == 8 && target_.canSendQuestion()) {
        sendHolding_ = true;
        sendStartedAt_ = now_();
        target_.beginSendHold();
        startHoldTimer(8, generation, &KeyInputHandler::sendHoldElapsed);
    }
}

void KeyInputHandler::keyUp(int64_t key) {
    if (downKey_ != key) return;
    settleDueHolds(key);
    // A reset while settling ended the press.
    if (downKey_ != key) return;
    if (endHolds() || holdFired_) {
        finishPress();
        return;
    }
    bool sameView = target_.presentationRevision() == downRevision_ && downMode_ == target_.padMode() &&
                    target_.isSubagentsMode() == beganSubagents_ &&
                    target_.isSubagentFocusMode() == beganSubagentFocus_;
    if (sameView) dispatchRelease(key);
    finishPress();
}

void KeyInputHandler::settleDueHolds(int64_t key) {
    auto due = [&](const std::optional<double>& startedAt) {
        return !holdFired_ && startedAt && now_() - *startedAt >= holdSeconds;
    };
    if (allowHolding_ && due(allowStartedAt_)) allowHoldElapsed(key, keyGeneration_);
    if (sendHolding_ && due(sendStartedAt_)) sendHoldElapsed(key, keyGeneration_);
}

void KeyInputHandler::dispatchRelease(int64_t key) {
    if (beganPicker_) {
        if (!target_.isTopicPickerOpen()) return;
        if (key == 8) {
            target_.selectTopic(std::nullopt);
        } else if (downTopicID_ && target_.pickerTopicID(key) == downTopicID_) {
            target_.selectTopic(downTopicID_);
        }
        return;
    }
    if (beganSubagentFocus_) {
        target_.leaveSubagentFocus();
        return;
    }
    if (gridHubStartedAt_) {
        if (inputStillValid() && !target_.isFocusMode() && !target_.isSubagentsMode()) {
            if (now_() >= *gridHubStartedAt_ + holdSeconds) {
                target_.holdHub();
            } else {
                target_.followHubNavigationTarget(downHubTarget_);
            }
        }
        return;
    }
    if (beganQuestionPress_) {
        dispatchQuestionRelease(key);
        return;
    }
    if (target_.isFocusMode()) {
        if (target_.showsQuestion()) return;
        if (beganDenyPress_ && key == 6 && target_.canDenyFocusedRequest()) {
            target_.denyPresentedRequest();
        } else if (key == 4) {
            target_.handleTap(downTarget_, 4);
        } else if (key == agentsKey()) {
            target_.openSubagentsView();
        } else {
            target_.cancelKeyInteractions();
        }
        return;
    }
    if (target_.isSubagentsMode()) {
        if (key == 8 || (key == agentsKey() && !downSubagentUID_)) {
            target_.leaveSubagentsView();
        } else if (key < 8 && downSubagentUID_) {
            target_.openSubagentFocus(*downSubagentUID_, key);
        }
        return;
    }
    if (key >= 0 && key < 8) target_.handleTap(downTarget_, key);
}

void KeyInputHandler::dispatchQuestionRelease(int64_t key) {
    if (!target_.isFocusMode() || !target_.showsQuestion() || !questionPress_ ||
        questionPress_ != target_.currentQuestionView() || !questionPressReady()) {
        return;
    }
    bool answerable = questionPress_->info.isAnswerable();
    questionPress_.reset();
    if (answerable) {
        if (auto option = optionPosition(key)) {
            target_.pickQuestionOption(*option);
        } else if (key == 4) {
            target_.handleTap(downTarget_, 4);
        } else if (key == 7) {
            target_.answerOnComputer();
        } else if (key == 8) {
            target_.advanceQuestion();
        } else {
            target_.cancelKeyInteractions();
        }
    } else if (key == 4) {
        target_.handleTap(downTarget_, 4);
    } else if (key == 8) {
        target_.answerOnComputer();
    }
}

bool KeyInputHandler::endHolds() {
    ++keyGeneration_;
    allowStartedAt_.reset();
    sendStartedAt_.reset();
    holdTimer_.invalidate();
    const bool held = allowHolding_ || sendHolding_;
    if (allowHolding_) {
        allowHolding_ = false;
        target_.endAllowHold();
    }
    if (sendHolding_) {
        sendHolding_ = false;
        target_.endSendHold();
    }
    return held;
}

void KeyInputHandler::finishPress() {
    target_.clearDenyPress();
    beganDenyPress_ = false;
    downKey_.reset();
    downTarget_.reset();
    gridHubStartedAt_.reset();
    holdFired_ = false;
    questionPress_.reset();
    questionPressArm_.reset();
    beganQuestionPress_ = false;
}

// MARK: page buttons

void KeyInputHandler::pageDown(PageButton button) {
    if (pagesDown_.contains(button)) return;
    uint64_t generation = ++pageGeneration_;
    if (downKey_ && (beganSubagents_ || beganSubagentFocus_)) {
        holdTimer_.invalidate();
        holdFired_ = true;
    }
    if (allowHolding_) {
        holdTimer_.invalidate();
        allowHolding_ = false;
        holdFired_ = true;
        target_.endAllowHold();
    }
    if (sendHolding_) {
        sendStartedAt_.reset();
        holdTimer_.invalidate();
        sendHolding_ = false;
        holdFired_ = true;
        questionPress_.reset();
        target_.endSendHold();
    }
    if (pagesDown_.empty()) {
        pageMode_ = target_.padMode();
        pageRevision_ = target_.presentationRevision();
        pageBeganSubagents_ = target_.isSubagentsMode();
        pageBeganHelperFocus_ = target_.isSubagentFocusMode();
    }
    pagesDown_.insert(button);
    gesturePages_.insert(button);
    if (pagesDown_.size() == 2) {
        chordTimer_.invalidate();
        std::weak_ptr<bool> alive = alive_;
        chordTimer_ = schedule_(chordSeconds, [this, alive, generation] {
            if (!alive.expired()) chordElapsed(generation);
        });
    }
}

void KeyInputHandler::pageUp(PageButton button) {
    if (!pagesDown_.contains(button)) return;
    ++pageGeneration_;
    pagesDown_.erase(button);
    chordTimer_.invalidate();
    if (!pagesDown_.empty()) return;
    bool changed = false;
    if (pageBeganSubagents_ || pageBeganHelperFocus_) {
        changed = target_.padMode() != pageMode_ || target_.isSubagentsMode() != pageBeganSubagents_ ||
                  target_.isSubagentFocusMode() != pageBeganHelperFocus_;
    }
    if (gesturePages_.size() == 1 && !changed && !chordFired_ && target_.presentationRevision() == pageRevision_) {
        step(*gesturePages_.begin() == PageButton::left ? -1 : 1);
    }
    gesturePages_.clear();
    chordFired_ = false;
}

void KeyInputHandler::chordElapsed(uint64_t generation) {
    if (pageGeneration_ != generation || pagesDown_.size() != 2 || chordFired_ || !inputStillValid()) return;
    chordFired_ = true;
    AppLog::info("page-button chord: releasing to Options+");
    target_.releaseKeypad();
}

void KeyInputHandler::step(int64_t by) {
    if (target_.isSubagentFocusMode()) {
        target_.leaveSubagentFocus();
    } else if (target_.isFocusMode() && target_.showsQuestion() && target_.hasSeveralQuestions()) {
        target_.stepQuestion(by);
    } else if (target_.isFocusMode()) {
        target_.stepFocus(by);
    } else {
        target_.setPage(by);
    }
}

// MARK: timers

void KeyInputHandler::startHoldTimer(int64_t key, uint64_t generation,
                                     void (KeyInputHandler::*elapsed)(int64_t, uint64_t)) {
    std::weak_ptr<bool> alive = alive_;
    holdTimer_ = schedule_(holdSeconds, [this, alive, key, generation, elapsed] {
        if (!alive.expired()) (this->*elapsed)(key, generation);
    });
}

bool KeyInputHandler::isCurrentPress(int64_t key, uint64_t generation) const {
    return keyGeneration_ == generation && downKey_ == key;
}

void KeyInputHandler::sessionHoldElapsed(int64_t key, uint64_t generation) {
    if (!isCurrentPress(key, generation) || holdFired_ || !inputStillValid()) return;
    holdFired_ = true;
    target_.handleHold(downTarget_, key);
}

void KeyInputHandler::hubHoldElapsed(int64_t key, uint64_t generation) {
    if (!isCurrentPress(key, generation) || holdFired_ || !inputStillValid()) return;
    if (!gridHubStartedAt_ || now_() < *gridHubStartedAt_ + holdSeconds) return;
    if (target_.isFocusMode() || target_.isSubagentsMode()) return;
    holdFired_ = true;
    target_.holdHub();
}

void KeyInputHandler::subagentsHoldElapsed(int64_t key, uint64_t generation) {
    if (!isCurrentPress(key, generation) || holdFired_ || !inputStillValid()) return;
    if (!target_.isSubagentsMode() || target_.padMode() != downMode_) return;
    holdFired_ = true;
    if (key == 8) target_.cancelKeyInteractions();
}

void KeyInputHandler::pickerHoldElapsed(int64_t key, uint64_t generation) {
    if (!isCurrentPress(key, generation) || !inputStillValid()) return;
    if (target_.presentationRevision() != downRevision_) return;
    holdFired_ = true;
    if (key == 8) target_.selectTopic(std::nullopt);
}

void KeyInputHandler::allowHoldElapsed(int64_t key, uint64_t generation) {
    if (!isCurrentPress(key, generation) || !allowHolding_ || !inputStillValid()) return;
    if (!allowStartedAt_ || now_() - *allowStartedAt_ < holdSeconds) return;
    allowStartedAt_.reset();
    allowHolding_ = false;
    holdFired_ = true;
    target_.completeAllowHold();
}

void KeyInputHandler::sendHoldElapsed(int64_t key, uint64_t generation) {
    if (!isCurrentPress(key, generation) || !sendHolding_ || !inputStillValid()) return;
    if (!sendStartedAt_ || now_() - *sendStartedAt_ < holdSeconds) return;
    sendStartedAt_.reset();
    sendHolding_ = false;
    holdFired_ = true;
    bool sends = target_.isFocusMode() && target_.showsQuestion() && questionPress_ &&
                 questionPress_ == target_.currentQuestionView() && questionPressReady() &&
                 target_.acceptsKeyInput() && target_.canSendQuestion();
    if (sends) {
        target_.sendQuestionAnswer();
    } else {
        target_.endSendHold();
    }
}

// MARK: checks

bool KeyInputHandler::inputAccepted() const {
    return target_.acceptsKeyInput() && (!inputValidity_ || inputValidity_());
}

bool KeyInputHandler::inputStillValid() {
    if (!inputAccepted()) {
        reset();
        return false;
    }
    if (!downKey_) return true;
    if (target_.presentationRevision() == downRevision_) return true;
    reset();
    return false;
}

bool KeyInputHandler::questionPressReady() const {
    auto current = questionPressNeedsProof_ ? target_.questionPickAllowedAt() : target_.questionShownPickAt();
    if (!current || !questionPressArm_ || *current != *questionPressArm_) return false;
    return wallClock_() >= *current;
}

}  // namespace vazadar
