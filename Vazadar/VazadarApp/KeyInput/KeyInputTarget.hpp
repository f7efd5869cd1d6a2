#pragma once
// The only door through which a KeyInputHandler reads the pad's situation and acts. Called
// on the main thread, synchronously; a getter answers the same while nothing else ran.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Pad/HubNavigationTarget.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"

namespace vazadar {

class KeyInputTarget {
public:
    virtual ~KeyInputTarget() = default;

    // False refuses all input.
    virtual bool acceptsKeyInput() const = 0;
    virtual bool isFocusMode() const = 0;
    // First call of every key or page event and every multi-step scroll.
    virtual void noteKeyInput() = 0;
    // The session a grid key addresses now.
    virtual std::optional<SessionSnapshot> session(int64_t forKey) const = 0;
    // A completed tap or 0.6 s hold, with the session captured at key down.
    virtual void handleTap(const std::optional<SessionSnapshot>& session, int64_t key) = 0;
    virtual void handleHold(const std::optional<SessionSnapshot>& session, int64_t key) = 0;
    virtual std::optional<SessionSnapshot> focusedSession() const = 0;
    virtual void holdHub() = 0;
    // Cancels every key interaction and returns the pad to the grid.
    virtual void cancelKeyInteractions() = 0;
    virtual void stepFocus(int64_t step) = 0;
    virtual void setPage(int64_t step) = 0;
    virtual void openSubagentsView() = 0;
    // Hands the keypad back to the vendor software.
    virtual void releaseKeypad() = 0;
    virtual bool canAllowFocusedRequest() const = 0;
    virtual bool canDenyFocusedRequest() const = 0;
    virtual bool isSubagentsMode() const = 0;
    virtual bool isSubagentFocusMode() const = 0;
    virtual PadMode padMode() const = 0;
    // Unchanged while the keys still address what they addressed before.
    virtual uint64_t presentationRevision() const = 0;
    virtual bool isTopicPickerOpen() const = 0;
    virtual std::optional<std::string> pickerTopicID(int64_t forKey) const = 0;
    // Activates the topic; none closes the picker.
    virtual void selectTopic(const std::optional<std::string>& topicID) = 0;
    virtual std::optional<HubNavigationTarget> hubNavigationTarget() const = 0;
    // Goes there unless the target is stale.
    virtual void followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) = 0;
    virtual void leaveSubagentFocus() = 0;
    virtual std::optional<std::string> subagentID(int64_t forKey) const = 0;
    virtual void openSubagentFocus(const std::string& subagentID, int64_t key) = 0;
    virtual void startAllowHold() = 0;
    virtual void endAllowHold() = 0;
    virtual void completeAllowHold() = 0;
    // Key 8 went down while the allow is not possible; the target logs why.
    virtual void armAllowHold() = 0;
    // Remembers the deny request shown when key 6 went down.
    virtual void beginDenyPress() = 0;
    virtual void clearDenyPress() = 0;
    virtual void denyPresentedRequest() = 0;
    virtual void leaveSubagentsView() = 0;
    virtual bool showsQuestion() const = 0;
    // From when a pick is honoured, once the keypad is proven to show the question.
    virtual std::optional<Date> questionPickAllowedAt() const = 0;
    virtual std::optional<QuestionViewState> currentQuestionView() const = 0;
    virtual std::optional<Date> questionShownPickAt() const = 0;
    virtual bool canSendQuestion() const = 0;
    virtual bool hasSeveralQuestions() const = 0;
    // Option 0...3 of the current question.
    virtual void pickQuestionOption(int64_t option) = 0;
    virtual void advanceQuestion() = 0;
    virtual void beginSendHold() = 0;
    virtual void endSendHold() = 0;
    virtual void sendQuestionAnswer() = 0;
    virtual void answerOnComputer() = 0;
    virtual void stepQuestion(int64_t step) = 0;
};

}  // namespace vazadar
