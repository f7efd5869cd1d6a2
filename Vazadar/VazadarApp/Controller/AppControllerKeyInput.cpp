// The controller's answers to the keypad's key input handler.
#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

bool AppController::isFocusMode() const { return std::holds_alternative<PadMode::Focus>(padMode().value); }
bool AppController::isSubagentsMode() const { return std::holds_alternative<PadMode::Subagents>(padMode().value); }
bool AppController::isSubagentFocusMode() const {
    return std::holds_alternative<PadMode::SubagentFocus>(padMode().value);
}

void AppController::noteKeyInput() {
    sessionFocus_->noteKeyInput();
}

std::optional<SessionSnapshot> AppController::session(int64_t forKey) const {
    return pressMap_.session(forKey, frameLoop_->plan().page, sessions_, Date::now());
}

void AppController::handleTap(const std::optional<SessionSnapshot>& session, int64_t key) {
    if (demoSceneID_) return;
    AppLog::log("tap key " + std::to_string(key + 1) + (session ? ": " + session->uid() : ": empty"));
}

void AppController::handleHold(const std::optional<SessionSnapshot>& session, int64_t key) {
    if (!session) return;
    AppLog::log("hold key " + std::to_string(key + 1) + ": focus " + session->uid());
    setPadMode(PadMode::focus(session->uid()));
    focusedQuestionView(true);
}

void AppController::holdHub() {
    if (!std::holds_alternative<PadMode::Grid>(padMode().value)) return;
    if (topicNavigation_.pickerOpen) topicNavigation_.closePicker();
    else topicNavigation_.openPicker(topicCatalog_);
    applyTopicNavigation(false);
}

void AppController::cancelKeyInteractions() {
    resetKeyInteraction();
    if (!std::holds_alternative<PadMode::Grid>(padMode().value)) frameLoop_->setPadMode(PadMode::grid());
}

void AppController::stepFocus(int64_t step) {
    const auto mode = padMode();
    const auto* focus = std::get_if<PadMode::Focus>(&mode.value);
    if (!focus || sessions_.empty() || step == 0) return;
    auto ordered = sessions_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SessionSnapshot& a, const SessionSnapshot& b) { return a.slot < b.slot; });
    const auto it = std::find_if(ordered.begin(), ordered.end(),
                                 [&](const SessionSnapshot& s) { return s.uid() == focus->uid; });
    int64_t index;
    if (it == ordered.end()) index = step < 0 ? static_cast<int64_t>(ordered.size()) - 1 : 0;
    else index = std::clamp<int64_t>(it - ordered.begin() + step, 0, static_cast<int64_t>(ordered.size()) - 1);
    const auto uid = ordered[static_cast<size_t>(index)].uid();
    AppLog::log("focus step " + std::to_string(step) + ": " + uid);
    setPadMode(PadMode::focus(uid));
}

void AppController::setPage(int64_t step) {
    const auto mode = padMode();
    if (const auto* sub = std::get_if<PadMode::Subagents>(&mode.value)) {
        const auto parent = std::find_if(sessions_.begin(), sessions_.end(),
                                         [&](const SessionSnapshot& s) { return s.uid() == sub->parentUID; });
        if (parent == sessions_.end()) return;
        const auto page = std::clamp<int64_t>(sub->page + step, 0, PadLayoutPlanner::subagentPageCount(*parent) - 1);
        if (page != sub->page) frameLoop_->setPadMode(PadMode::subagents(sub->parentUID, page));
        return;
    }
    const auto plan = frameLoop_->plan();
    const auto page = std::clamp<int64_t>(plan.page + step, 0, std::max<int64_t>(plan.pageCount, 1) - 1);
    if (page == plan.page) return;
    topicNavigation_.setPage(page, topicCatalog_);
    frameLoop_->setPage(page);
}

void AppController::openSubagentsView() {
    const auto focused = focusedSession();
    if (!focused || focused->subagents.empty()) return;
    if (allowHoldRequest_ || sendHoldState_) resetKeyInteraction();
    AppLog::log("subagents view: " + focused->uid() + ", " + std::to_string(focused->subagents.size()) + " subagents");
    setPadMode(PadMode::subagents(focused->uid(), 0));
}

void AppController::releaseKeypad() { requestTakeover(false); }

std::optional<std::string> AppController::pickerTopicID(int64_t forKey) const {
    if (!topicNavigation_.pickerOpen) return std::nullopt;
    if (auto entry = topicNavigation_.pickerEntry(forKey)) return entry->id;
    return std::nullopt;
}

void AppController::selectTopic(const std::optional<std::string>& topicID) {
    if (!topicNavigation_.pickerOpen) return;
    if (!topicID) {
        topicNavigation_.closePicker();
    } else if (*topicID == "all") {
        topicNavigation_.activate(TopicNavigationState::allDefinition(), topicCatalog_);
    } else if (auto topic = topicCatalog_.topic(*topicID)) {
        topicNavigation_.activate(topic->definition, topicCatalog_);
    } else {
        return;
    }
    applyTopicNavigation(true);
}

std::optional<HubNavigationTarget> AppController::hubNavigationTarget() const {
    return topicNavigation_.globalTarget(sessions_, topicCatalog_);
}

void AppController::followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) {
    if (!target || target->presentationRevision != topicNavigation_.revision) return;
    if (!waitingIDs_.contains(target->sessionUID)) return;
    if (topicNavigation_.topic(*target, sessions_, topicCatalog_)) applyTopicNavigation(true);
}

void AppController::leaveSubagentFocus() {
    const auto mode = padMode();
    if (const auto* sf = std::get_if<PadMode::SubagentFocus>(&mode.value))
        setPadMode(PadMode::subagents(sf->parentUID, sf->page));
}

std::optional<std::string> AppController::subagentID(int64_t forKey) const {
    const auto mode = padMode();
    const auto* sub = std::get_if<PadMode::Subagents>(&mode.value);
    if (!sub) return std::nullopt;
    for (const auto& s : sessions_)
        if (s.uid() == sub->parentUID) {
            if (auto found = subagentPressMap_.subagentID(forKey, sub->page, s, Date::now())) return found->uid();
            return std::nullopt;
        }
    return std::nullopt;
}

void AppController::openSubagentFocus(const std::string& subagentID, int64_t) {
    const auto mode = padMode();
    const auto* sub = std::get_if<PadMode::Subagents>(&mode.value);
    if (!sub) return;
    const auto parent = std::find_if(sessions_.begin(), sessions_.end(),
                                     [&](const SessionSnapshot& s) { return s.uid() == sub->parentUID; });
    if (parent == sessions_.end()) return;
    const bool listed = std::any_of(parent->subagents.begin(), parent->subagents.end(),
                                    [&](const SubagentSnapshot& s) { return s.uid() == subagentID; });
    if (!listed) return;
    const PadMode wanted{PadMode::SubagentFocus{sub->parentUID, subagentID, sub->page}};
    const auto planned = PadLayoutPlanner::plan(sessions_, frameLoop_->page(), wanted);
    setPadMode(planned.layout.mode);
}

void AppController::endAllowHold() {
    if (!demoSceneID_) allowHoldRequest_.reset();
    frameLoop_->setAllowHold(false);
}

void AppController::leaveSubagentsView() {
    const auto mode = padMode();
    if (const auto* sub = std::get_if<PadMode::Subagents>(&mode.value)) setPadMode(PadMode::focus(sub->parentUID));
}

void AppController::pickQuestionOption(int64_t option) {
    AppLog::log("keypad answer: pick " + std::to_string(option + 1) + " not available yet");
}

void AppController::endSendHold() {
    sendHoldState_.reset();
    frameLoop_->setSendHold(false);
}

}  // namespace vazadar
