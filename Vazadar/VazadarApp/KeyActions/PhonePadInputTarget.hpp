#pragma once
// The phone pad's key input target: forwards to the controller's keypad answers, except that
// allow, deny, send and the question ready times use the phone versions, which check the
// phone's presentation again when they act. Holds the controller without owning it.
#include "Vazadar/VazadarApp/KeyInput/KeyInputTarget.hpp"

namespace vazadar {

class AppController;

class PhonePadInputTarget final : public KeyInputTarget {
public:
    explicit PhonePadInputTarget(AppController& controller) : controller_(controller) {}

    bool acceptsKeyInput() const override { return true; }
    bool isFocusMode() const override;
    void noteKeyInput() override;
    std::optional<SessionSnapshot> session(int64_t forKey) const override;
    void handleTap(const std::optional<SessionSnapshot>& session, int64_t key) override;
    void handleHold(const std::optional<SessionSnapshot>& session, int64_t key) override;
    std::optional<SessionSnapshot> focusedSession() const override;
    void holdHub() override;
    void cancelKeyInteractions() override;
    void stepFocus(int64_t step) override;
    void setPage(int64_t step) override;
    void openSubagentsView() override;
    void releaseKeypad() override;
    bool canAllowFocusedRequest() const override;
    bool canDenyFocusedRequest() const override;
    bool isSubagentsMode() const override;
    bool isSubagentFocusMode() const override;
    PadMode padMode() const override;
    uint64_t presentationRevision() const override;
    bool isTopicPickerOpen() const override;
    std::optional<std::string> pickerTopicID(int64_t forKey) const override;
    void selectTopic(const std::optional<std::string>& topicID) override;
    std::optional<HubNavigationTarget> hubNavigationTarget() const override;
    void followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) override;
    void leaveSubagentFocus() override;
    std::optional<std::string> subagentID(int64_t forKey) const override;
    void openSubagentFocus(const std::string& subagentID, int64_t key) override;
    void startAllowHold() override;
    void endAllowHold() override;
    void completeAllowHold() override;
    void armAllowHold() override;
    void beginDenyPress() override {}
    void clearDenyPress() override {}
    void denyPresentedRequest() override;
    void leaveSubagentsView() override;
    bool showsQuestion() const override;
    std::optional<Date> questionPickAllowedAt() const override;
    std::optional<QuestionViewState> currentQuestionView() const override;
    std::optional<Date> questionShownPickAt() const override;
    bool canSendQuestion() const override;
    bool hasSeveralQuestions() const override;
    void pickQuestionOption(int64_t option) override;
    void advanceQuestion() override;
    void beginSendHold() override;
    void endSendHold() override;
    void sendQuestionAnswer() override;
    void answerOnComputer() override;
    void stepQuestion(int64_t step) override;

private:
    AppController& controller_;
};

}  // namespace vazadar
