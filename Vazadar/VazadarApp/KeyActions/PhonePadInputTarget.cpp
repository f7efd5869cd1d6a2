#include "Vazadar/VazadarApp/KeyActions/PhonePadInputTarget.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

bool PhonePadInputTarget::isFocusMode() const { return controller_.isFocusMode(); }
void PhonePadInputTarget::noteKeyInput() { controller_.noteKeyInput(); }
std::optional<SessionSnapshot> PhonePadInputTarget::session(int64_t forKey) const { return controller_.session(forKey); }
void PhonePadInputTarget::handleTap(const std::optional<SessionSnapshot>& session, int64_t key) {
    controller_.handleTap(session, key);
}
void PhonePadInputTarget::handleHold(const std::optional<SessionSnapshot>& session, int64_t key) {
    controller_.handleHold(session, key);
}
std::optional<SessionSnapshot> PhonePadInputTarget::focusedSession() const { return controller_.focusedSession(); }
void PhonePadInputTarget::holdHub() { controller_.holdHub(); }
void PhonePadInputTarget::cancelKeyInteractions() { controller_.cancelKeyInteractions(); }
void PhonePadInputTarget::stepFocus(int64_t step) { controller_.stepFocus(step); }
void PhonePadInputTarget::setPage(int64_t step) { controller_.setPage(step); }
void PhonePadInputTarget::openSubagentsView() { controller_.openSubagentsView(); }
void PhonePadInputTarget::releaseKeypad() { controller_.releaseKeypad(); }
bool PhonePadInputTarget::canAllowFocusedRequest() const { return controller_.canDecideFromPhone(true); }
bool PhonePadInputTarget::canDenyFocusedRequest() const { return controller_.canDecideFromPhone(false); }
bool PhonePadInputTarget::isSubagentsMode() const { return controller_.isSubagentsMode(); }
bool PhonePadInputTarget::isSubagentFocusMode() const { return controller_.isSubagentFocusMode(); }
PadMode PhonePadInputTarget::padMode() const { return controller_.padMode(); }
uint64_t PhonePadInputTarget::presentationRevision() const { return controller_.presentationRevision(); }
bool PhonePadInputTarget::isTopicPickerOpen() const { return controller_.isTopicPickerOpen(); }
std::optional<std::string> PhonePadInputTarget::pickerTopicID(int64_t forKey) const {
    return controller_.pickerTopicID(forKey);
}
void PhonePadInputTarget::selectTopic(const std::optional<std::string>& topicID) { controller_.selectTopic(topicID); }
std::optional<HubNavigationTarget> PhonePadInputTarget::hubNavigationTarget() const {
    return controller_.hubNavigationTarget();
}
void PhonePadInputTarget::followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) {
    controller_.followHubNavigationTarget(target);
}
void PhonePadInputTarget::leaveSubagentFocus() { controller_.leaveSubagentFocus(); }
std::optional<std::string> PhonePadInputTarget::subagentID(int64_t forKey) const {
    return controller_.subagentID(forKey);
}
void PhonePadInputTarget::openSubagentFocus(const std::string& subagentID, int64_t key) {
    controller_.openSubagentFocus(subagentID, key);
}
void PhonePadInputTarget::startAllowHold() {
    controller_.beginAllowHold([this](bool allow) { return controller_.canDecideFromPhone(allow); });
}
void PhonePadInputTarget::endAllowHold() { controller_.endAllowHold(); }
void PhonePadInputTarget::completeAllowHold() { controller_.phoneCompleteAllowHold(); }
void PhonePadInputTarget::armAllowHold() { controller_.armAllowHold(); }
void PhonePadInputTarget::denyPresentedRequest() { controller_.phoneDenyPresentedRequest(); }
void PhonePadInputTarget::leaveSubagentsView() { controller_.leaveSubagentsView(); }
bool PhonePadInputTarget::showsQuestion() const { return controller_.showsQuestion(); }
std::optional<Date> PhonePadInputTarget::questionPickAllowedAt() const { return controller_.phoneQuestionReadyAt(); }
std::optional<QuestionViewState> PhonePadInputTarget::currentQuestionView() const {
    return controller_.currentQuestionView();
}
std::optional<Date> PhonePadInputTarget::questionShownPickAt() const { return controller_.phoneQuestionReadyAt(); }
bool PhonePadInputTarget::canSendQuestion() const { return controller_.phoneCanSendQuestion(); }
bool PhonePadInputTarget::hasSeveralQuestions() const { return controller_.hasSeveralQuestions(); }
void PhonePadInputTarget::pickQuestionOption(int64_t option) { controller_.pickQuestionOption(option); }
void PhonePadInputTarget::advanceQuestion() { controller_.advanceQuestion(); }
void PhonePadInputTarget::beginSendHold() { controller_.phoneBeginSendHold(); }
void PhonePadInputTarget::endSendHold() { controller_.endSendHold(); }
void PhonePadInputTarget::sendQuestionAnswer() { controller_.phoneCompleteSendHold(); }
void PhonePadInputTarget::answerOnComputer() { controller_.answerOnComputer(); }
void PhonePadInputTarget::stepQuestion(int64_t step) { controller_.stepQuestion(step); }

}  // namespace vazadar
