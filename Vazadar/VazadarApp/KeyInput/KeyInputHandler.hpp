#pragma once
// Turns the raw input of a nine-key pad into taps, holds, hold-to-allow, hold-to-send,
// question picks, topic picks, hub and subagent navigation, paging and the page-button chord
// that hands the keypad back. Owns no session state: it asks and tells its KeyInputTarget.
// Main thread only; every delayed action carries a generation number and does nothing once
// that number moved on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Vazadar/VazadarApp/KeyInput/KeyInputTarget.hpp"
#include "VazadarContracts/Device/KeypadInputEvent.hpp"
#include "VazadarContracts/Pad/HubNavigationTarget.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Pad/PageButton.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/MainTimer.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"

namespace vazadar {

class KeyInputHandler {
public:
    // Seconds on a clock that only moves forward.
    using Now = std::function<double()>;
    // A one-shot timer running `action` on the main thread after `seconds`.
    using Schedule = std::function<MainTimer(double seconds, std::function<void()> action)>;
    // The wall clock question pick times are compared with.
    using WallClock = std::function<Date()>;

    static constexpr double holdSeconds = 0.6;
    static constexpr double chordSeconds = 1.5;

    // The target must outlive the handler.
    KeyInputHandler(KeyInputTarget& target, Now now, Schedule schedule, WallClock wallClock = &Date::now);
    ~KeyInputHandler();
    KeyInputHandler(const KeyInputHandler&) = delete;
    KeyInputHandler& operator=(const KeyInputHandler&) = delete;

    // Monotonic seconds.
    static double defaultNow();
    static Schedule defaultSchedule(MainQueue& queue);
    // The key on which the default focus layout shows its agents part; none without one.
    static std::optional<int64_t> agentsKey();

    // When set and false, input is refused.
    void setInputValidity(std::function<bool()> predicate) { inputValidity_ = std::move(predicate); }

    void handleKey(const KeypadInputEvent& event);
    // Key down then key up; ignored unless the key is 0...8 and nothing is held.
    void tap(int64_t key);
    // A long press: key down, the due hold at once, key up.
    void handlePaneInput(int64_t key);
    // Signed page steps: one step is a page button press, more go to the target at once.
    void handleScroll(int64_t steps);
    // Cancels everything in progress; may come between any two events.
    void reset();

    // The key a pointer press in the popover holds down.
    std::optional<int64_t> popoverKey() const { return popoverKey_; }
    void setPopoverKey(std::optional<int64_t> key) { popoverKey_ = key; }
    std::optional<int64_t> downKey() const { return downKey_; }
    bool isPageButtonHeld() const { return !pagesDown_.empty(); }

private:
    void keyDown(int64_t key);
    void questionPressDown(int64_t key, uint64_t generation);
    void keyUp(int64_t key);
    void dispatchRelease(int64_t key);
    void dispatchQuestionRelease(int64_t key);
    // Ends the press's allow or send hold and its timer; true when one was running.
    bool endHolds();
    void finishPress();
    void pageDown(PageButton button);
    void pageUp(PageButton button);
    void step(int64_t by);
    void settleDueHolds(int64_t key);
    void runDueHold(int64_t key);

    void sessionHoldElapsed(int64_t key, uint64_t generation);
    void hubHoldElapsed(int64_t key, uint64_t generation);
    void subagentsHoldElapsed(int64_t key, uint64_t generation);
    void pickerHoldElapsed(int64_t key, uint64_t generation);
    void allowHoldElapsed(int64_t key, uint64_t generation);
    void sendHoldElapsed(int64_t key, uint64_t generation);
    void chordElapsed(uint64_t generation);

    bool inputAccepted() const;
    bool inputStillValid();
    bool questionPressReady() const;
    bool isCurrentPress(int64_t key, uint64_t generation) const;
    void startHoldTimer(int64_t key, uint64_t generation, void (KeyInputHandler::*elapsed)(int64_t, uint64_t));

    std::function<bool()> inputValidity_;
    KeyInputTarget& target_;
    uint64_t keyGeneration_ = 0;
    uint64_t pageGeneration_ = 0;
    std::optional<double> allowStartedAt_;
    std::optional<double> sendStartedAt_;
    std::optional<int64_t> downKey_;
    std::optional<int64_t> popoverKey_;
    std::optional<SessionSnapshot> downTarget_;
    std::optional<std::string> downSubagentUID_;
    uint64_t downRevision_ = 0;
    bool beganPicker_ = false;
    std::optional<std::string> downTopicID_;
    std::optional<HubNavigationTarget> downHubTarget_;
    std::optional<PadMode> downMode_;
    bool beganSubagents_ = false;
    bool beganSubagentFocus_ = false;
    std::optional<double> gridHubStartedAt_;
    bool holdFired_ = false;
    MainTimer holdTimer_;
    bool beganDenyPress_ = false;
    bool allowHolding_ = false;
    bool sendHolding_ = false;
    std::optional<QuestionViewState> questionPress_;
    bool beganQuestionPress_ = false;
    std::optional<Date> questionPressArm_;
    bool questionPressNeedsProof_ = false;
    std::set<PageButton> pagesDown_;
    std::set<PageButton> gesturePages_;
    MainTimer chordTimer_;
    bool chordFired_ = false;
    uint64_t pageRevision_ = 0;
    std::optional<PadMode> pageMode_;
    bool pageBeganSubagents_ = false;
    bool pageBeganHelperFocus_ = false;
    Schedule schedule_;
    Now now_;
    WallClock wallClock_;
    // Timer actions hold this weakly and do nothing once the handler is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
