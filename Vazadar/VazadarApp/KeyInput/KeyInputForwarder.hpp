#pragma once
// A key input target that hands every requirement to another target; a subclass replaces the
// few it answers differently. Holds the target without owning it.
#include "Vazadar/VazadarApp/KeyInput/KeyInputTarget.hpp"

namespace vazadar {

class KeyInputForwarder : public KeyInputTarget {
public:
    explicit KeyInputForwarder(KeyInputTarget& target) : target_(target) {}

    bool acceptsKeyInput() const override { return target_.acceptsKeyInput(); }
    bool isFocusMode() const override { return target_.isFocusMode(); }
    void noteKeyInput() override { target_.noteKeyInput(); }
    std::optional<SessionSnapshot> session(int64_t forKey) const override { return target_.session(forKey); }
    void handleTap(const std::optional<SessionSnapshot>& session, int64_t key) override {
        target_.handleTap(session, key);
    }
    void handleHold(const std::optional<SessionSnapshot>& session, int64_t key) override {
        target_.handleHold(session, key);
    }
    std::optional<SessionSnapshot> focusedSession() const override { return target_.focusedSession(); }
    void holdHub() override { target_.holdHub(); }
    void cancelKeyInteractions() override { target_.cancelKeyInteractions(); }
    void stepFocus(int64_t step) override { target_.stepFocus(step); }
    void setPage(int64_t step) override { target_.setPage(step); }
    void openSubagentsView() override { target_.openSubagentsView(); }
    void releaseKeypad() override { target_.releaseKeypad(); }
    bool canAllowFocusedRequest() const override { return target_.canAllowFocusedRequest(); }
    bool canDenyFocusedRequest() const override { return target_.canDenyFocusedRequest(); }
    bool isSubagentsMode() const override { return target_.isSubagentsMode(); }
    bool isSubagentFocusMode() const override { return target_.isSubagentFocusMode(); }
    PadMode padMode() const override { return target_.padMode(); }
    uint64_t presentationRevision() const override { return target_.presentationRevision(); }
    bool isTopicPickerOpen() const override { return target_.isTopicPickerOpen(); }
    std::optional<std::string> pickerTopicID(int64_t forKey) const override { return target_.pickerTopicID(forKey); }
    void selectTopic(const std::optional<std::string>& topicID) override { target_.selectTopic(topicID); }
    std::optional<HubNavigationTarget> hubNavigationTarget() const override { return target_.hubNavigationTarget(); }
    void followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) override {
        target_.followHubNavigationTarget(target);
    }
    void leaveSubagentFocus() override { target_.leaveSubagentFocus(); }
    std::optional<std::string> subagentID(int64_t forKey) const override { return target_.subagentID(forKey); }
    void openSubagentFocus(const std::string& subagentID, int64_t key) override {
        target_.openSubagentFocus(subagentID, key);
    }
    void startAllowHold() override { target_.startAllowHold(); }
    void endAllowHold() override { target_.endAllowHold(); }
    void completeAllowHold() override { target_.completeAllowHold(); }
    void armAllowHold() override { target_.armAllowHold(); }
    void beginDenyPress() override { target_.beginDenyPress(); }
    void clearDenyPress() override { target_.clearDenyPress(); }
    void denyPresentedRequest() override { target_.denyPresentedRequest(); }
    void leaveSubagentsView() override { target_.leaveSubagentsView(); }
    bool showsQuestion() const override { return target_.showsQuestion(); }
    std::optional<Date> questionPickAllowedAt() const override { return target_.questionPickAllowedAt(); }
    std::optional<QuestionViewState> currentQuestionView() const override { return target_.currentQuestionView(); }
    std::optional<Date> questionShownPickAt() const override { return target_.questionShownPickAt(); }
    bool canSendQuestion() const override { return target_.canSendQuestion(); }
    bool hasSeveralQuestions() const override { return target_.hasSeveralQuestions(); }
    void pickQuestionOption(int64_t option) override { target_.pickQuestionOption(option); }
    void advanceQuestion() override { target_.advanceQuestion(); }
    void beginSendHold() override { target_.beginSendHold(); }
    void endSendHold() override { target_.endSendHold(); }
    void sendQuestionAnswer() override { target_.sendQuestionAnswer(); }
    void answerOnComputer() override { target_.answerOnComputer(); }
    void stepQuestion(int64_t step) override { target_.stepQuestion(step); }

private:
    KeyInputTarget& target_;
};

}  // namespace vazadar
