#pragma once
// A KeyInputTarget whose answers the test sets and which records every action it is asked
// for as one line ("tap s3@3", "selectTopic(-)"). noteKeyInput and clearDenyPress are
// counted, not recorded, since they come with every event and every press.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/KeyInput/KeyInputTarget.hpp"

namespace vazadar::testing {

class RecordingKeyInputTarget final : public KeyInputTarget {
public:
    bool accepts = true;
    PadMode mode = PadMode::grid();
    uint64_t revision = 0;
    bool pickerOpen = false;
    std::map<int64_t, std::string> pickerTopics;
    std::map<int64_t, SessionSnapshot> sessions;
    std::optional<SessionSnapshot> focused;
    bool canAllow = false;
    bool canDeny = false;
    std::map<int64_t, std::string> subagents;
    std::optional<HubNavigationTarget> hub;
    bool questionShows = false;
    std::optional<Date> pickAllowedAt;
    std::optional<Date> shownPickAt;
    std::optional<QuestionViewState> question;
    bool canSend = false;
    bool severalQuestions = false;

    std::vector<std::string> calls;
    int noteCount = 0;
    int clearDenyCount = 0;
    // Runs after each recorded action, to act like an owner that reacts to it.
    std::function<void(const std::string&)> onAction;

    bool acceptsKeyInput() const override { return accepts; }
    bool isFocusMode() const override { return mode.is<PadMode::Focus>(); }
    void noteKeyInput() override { ++noteCount; }
    std::optional<SessionSnapshot> session(int64_t key) const override {
        auto found = sessions.find(key);
        return found == sessions.end() ? std::nullopt : std::optional(found->second);
    }
    void handleTap(const std::optional<SessionSnapshot>& s, int64_t key) override {
        record("tap " + name(s) + "@" + std::to_string(key));
    }
    void handleHold(const std::optional<SessionSnapshot>& s, int64_t key) override {
        record("hold " + name(s) + "@" + std::to_string(key));
    }
    std::optional<SessionSnapshot> focusedSession() const override { return focused; }
    void holdHub() override { record("holdHub"); }
    void cancelKeyInteractions() override { record("cancelKeyInteractions"); }
    void stepFocus(int64_t step) override { record("stepFocus(" + std::to_string(step) + ")"); }
    void setPage(int64_t step) override { record("setPage(" + std::to_string(step) + ")"); }
    void openSubagentsView() override { record("openSubagentsView"); }
    void releaseKeypad() override { record("releaseKeypad"); }
    bool canAllowFocusedRequest() const override { return canAllow; }
    bool canDenyFocusedRequest() const override { return canDeny; }
    bool isSubagentsMode() const override { return mode.is<PadMode::Subagents>(); }
    bool isSubagentFocusMode() const override { return mode.is<PadMode::SubagentFocus>(); }
    PadMode padMode() const override { return mode; }
    uint64_t presentationRevision() const override { return revision; }
    bool isTopicPickerOpen() const override { return pickerOpen; }
    std::optional<std::string> pickerTopicID(int64_t key) const override {
        auto found = pickerTopics.find(key);
        return found == pickerTopics.end() ? std::nullopt : std::optional(found->second);
    }
    void selectTopic(const std::optional<std::string>& topic) override {
        record("selectTopic(" + topic.value_or("-") + ")");
    }
    std::optional<HubNavigationTarget> hubNavigationTarget() const override { return hub; }
    void followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) override {
        record("follow(" + (target ? target->sessionUID : std::string("-")) + ")");
    }
    void leaveSubagentFocus() override { record("leaveSubagentFocus"); }
    std::optional<std::string> subagentID(int64_t key) const override {
        auto found = subagents.find(key);
        return found == subagents.end() ? std::nullopt : std::optional(found->second);
    }
    void openSubagentFocus(const std::string& id, int64_t key) override {
        record("openSubagentFocus(" + id + "," + std::to_string(key) + ")");
    }
    void startAllowHold() override { record("startAllowHold"); }
    void endAllowHold() override { record("endAllowHold"); }
    void completeAllowHold() override { record("completeAllowHold"); }
    void armAllowHold() override { record("armAllowHold"); }
    void beginDenyPress() override { record("beginDenyPress"); }
    void clearDenyPress() override { ++clearDenyCount; }
    void denyPresentedRequest() override { record("denyPresentedRequest"); }
    void leaveSubagentsView() override { record("leaveSubagentsView"); }
    bool showsQuestion() const override { return questionShows; }
    std::optional<Date> questionPickAllowedAt() const override { return pickAllowedAt; }
    std::optional<QuestionViewState> currentQuestionView() const override { return question; }
    std::optional<Date> questionShownPickAt() const override { return shownPickAt; }
    bool canSendQuestion() const override { return canSend; }
    bool hasSeveralQuestions() const override { return severalQuestions; }
    void pickQuestionOption(int64_t option) override { record("pickQuestionOption(" + std::to_string(option) + ")"); }
    void advanceQuestion() override { record("advanceQuestion"); }
    void beginSendHold() override { record("beginSendHold"); }
    void endSendHold() override { record("endSendHold"); }
    void sendQuestionAnswer() override { record("sendQuestionAnswer"); }
    void answerOnComputer() override { record("answerOnComputer"); }
    void stepQuestion(int64_t step) override { record("stepQuestion(" + std::to_string(step) + ")"); }

private:
    static std::string name(const std::optional<SessionSnapshot>& s) { return s ? s->id : "-"; }
    void record(std::string line) {
        calls.push_back(line);
        if (onAction) onAction(line);
    }
};

}  // namespace vazadar::testing
