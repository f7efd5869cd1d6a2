// The controller's answers to the keypad's key input handler: which session a key shows, taps,
// holds, the hub, topics, focus steps, paging and the subagents view.
#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/SessionFocus/DesktopActivation.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/EmptyKeyURLValidator.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

namespace {
constexpr double emptyKeyOpenGuard = 0.25;
}  // namespace

bool AppController::isFocusMode() const { return std::holds_alternative<PadMode::Focus>(padMode().value); }
bool AppController::isSubagentsMode() const { return std::holds_alternative<PadMode::Subagents>(padMode().value); }
bool AppController::isSubagentFocusMode() const {
    return std::holds_alternative<PadMode::SubagentFocus>(padMode().value);
}

void AppController::noteKeyInput() {
    frameLoop_->stampInput();
    // Abandons row searches in progress and tells the tracker the pad was used.
    sessionFocus_->noteKeyInput();
}

std::optional<SessionSnapshot> AppController::session(int64_t forKey) const {
    const auto preferences = TopicPreferences::load(*defaults_);
    if (preferences.groupBy != TopicGrouping::none) {
        if (!topicPresentation_) return std::nullopt;
        return topicPressMap_.session(forKey, frameLoop_->page(), sessions_, Date::now(),
                                      topicPresentation_->active.placement);
    }
    return pressMap_.session(forKey, frameLoop_->plan().page, sessions_, Date::now());
}

void AppController::handleTap(const std::optional<SessionSnapshot>& session, int64_t key) {
    if (demoSceneID_) return;
    if (!session) {
        AppLog::log("tap key " + std::to_string(key) + ": no session on page " +
                    std::to_string(frameLoop_->plan().page));
        openEmptyKeyURL(key);
        return;
    }
    const auto action = prefs_.pressAction();
    AppLog::log("tap key " + std::to_string(key) + ": " + session->uid() + " action " +
                std::string(toString(action)));
    if (session->agent.rawValue == "codex" && session->statusDetail == "Answer in Codex" &&
        isWaiting(session->activity)) {
        focusSession(*session);
        return;
    }
    switch (action) {
        case PressAction::openSession: focusSession(*session); break;
        case PressAction::markRead: trackerExtras()->markRead(session->uid()); break;
        case PressAction::nothing: break;
    }
}

void AppController::openEmptyKeyURL(int64_t key) {
    if (key < 0 || key > 7) return;
    if (static_cast<size_t>(key) >= keypadSnapshot_.layout.keys.size()) return;
    if (!keypadSnapshot_.layout.keys[static_cast<size_t>(key)].is<KeyContent::Empty>()) return;
    if (!std::holds_alternative<PadMode::Grid>(padMode().value) || topicNavigation_.pickerOpen) return;
    if (displayAway_.any()) return;
    const double now = uptime();
    if (lastEmptyKeyOpenAt_ && now - *lastEmptyKeyOpenAt_ < emptyKeyOpenGuard) return;
    const auto validated = EmptyKeyURLValidator::validate(defaults_->string(VazadarSettingsKey::emptyKeyURL).value_or(""));
    if (!validated || !*validated) return;
    lastEmptyKeyOpenAt_ = now;
    if (testConfiguration_ && testConfiguration_->openURL) testConfiguration_->openURL(**validated);
    else DesktopActivation::openLink(**validated);
}

void AppController::handleHold(const std::optional<SessionSnapshot>& session, int64_t key) {
    if (!session) return;
    AppLog::log("hold key " + std::to_string(key) + ": focus " + session->uid());
    recordUIEvent(UICounter::focus);
    if (!demoSceneID_) trackerExtras()->markRead(session->uid());
    setPadMode(PadMode::focus(session->uid()));
    focusedQuestionView(true);
    frameLoop_->stampInput();
}

void AppController::toggleOverlay() {
    if (topicNavigation_.preferences.groupBy != TopicGrouping::none) {
        toggleTopicPicker();
    } else if (testConfiguration_ && testConfiguration_->onToggleOverlay) {
        testConfiguration_->onToggleOverlay();
    } else {
        AppLog::log("overlay: no status item to toggle");
    }
}

void AppController::toggleTopicPicker() {
    if (!std::holds_alternative<PadMode::Grid>(padMode().value)) return;
    if (topicNavigation_.pickerOpen) {
        topicNavigation_.closePicker();
    } else {
        topicNavigation_.openPicker(topicCatalog_);
        if (auto* topics = dynamic_cast<SessionTopicTracking*>(tracker_.get()))
            topics->applyTopicPreference(topicNavigation_.referencedTopicIDs());
    }
    applyTopicNavigation(true);
}

void AppController::applyTopicPreferences(const TopicPreferences& preferences) {
    if (!preferences.save(*defaults_)) return;
    const bool groupingChanged = preferences.groupBy != topicNavigation_.preferences.groupBy;
    topicNavigation_.applyPreferences(preferences, topicCatalog_);
    if (groupingChanged) {
        setPadMode(PadMode::grid());
        frameLoop_->setPage(topicNavigation_.activePage());
    }
    applyTopicNavigation(true);
}

void AppController::setPinned(const SessionSnapshot& session, bool pinned) {
    const std::string activeID = topicPresentation_ ? topicPresentation_->active.definition.id : "all";
    const auto& context = session.topicPinContext;
    if (context && (context->topicID != activeID || context->navigationRevision != topicNavigation_.revision)) return;
    if (topicPresentation_ && activeID != "all") {
        if (!context || context->navigationRevision != topicPresentation_->navigationRevision) return;
        const auto& slots = topicPresentation_->active.placement.slots;
        const auto it = slots.find(session.uid());
        if (it == slots.end() || it->second != context->slot || frameLoop_->page() != context->slot / 8) return;
        tracker_->applyTopicEdit(session.uid(), context->topicID, context->slot, pinned);
        return;
    }
    tracker_->setPinned(session, pinned);
}

void AppController::cancelKeyInteractions() {
    resetKeyInteraction();
    allowHoldRequest_.reset();
    frameLoop_->clearHolds();
    setPadMode(PadMode::grid());
    std::erase_if(questionPickers_, [](const auto& entry) { return entry.second.state.feedback.has_value(); });
    frameLoop_->setQuestionView(std::nullopt);
}

void AppController::stepFocus(int64_t step) {
    const auto mode = padMode();
    const auto* focus = std::get_if<PadMode::Focus>(&mode.value);
    if (!focus) return;
    if (allowHoldRequest_ || sendHoldState_) resetKeyInteraction();
    std::vector<std::pair<int64_t, SessionSnapshot>> ordered;
    for (const auto& session : sessions_) {
        if (!topicPresentation_) {
            ordered.emplace_back(session.slot, session);
        } else if (auto it = topicPresentation_->active.placement.slots.find(session.uid());
                   it != topicPresentation_->active.placement.slots.end()) {
            ordered.emplace_back(it->second, session);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (ordered.empty()) {
        cancelKeyInteractions();
        return;
    }
    const auto last = static_cast<int64_t>(ordered.size()) - 1;
    const auto it = std::find_if(ordered.begin(), ordered.end(),
                                 [&](const auto& entry) { return entry.second.uid() == focus->uid; });
    const int64_t index = it == ordered.end() ? (step < 0 ? last : 0)
                                              : std::clamp<int64_t>(it - ordered.begin() + step, 0, last);
    const auto& [slot, target] = ordered[static_cast<size_t>(index)];
    if (!demoSceneID_) trackerExtras()->markRead(target.uid());
    if (topicPresentation_) {
        topicNavigation_.setPage(slot / 8, topicCatalog_);
        applyTopicNavigation(true);
    } else {
        frameLoop_->setPage(target.slot / 8);
    }
    setPadMode(PadMode::focus(target.uid()));
    focusedQuestionView(true);
    frameLoop_->stampInput();
    AppLog::log("focus step " + std::to_string(step) + ": " + target.uid());
}

void AppController::setPage(int64_t step) {
    const auto mode = padMode();
    if (const auto* sub = std::get_if<PadMode::Subagents>(&mode.value)) {
        const auto parent = std::find_if(sessions_.begin(), sessions_.end(),
                                         [&](const SessionSnapshot& s) { return s.uid() == sub->parentUID; });
        if (parent == sessions_.end()) return;
        const auto count = std::max<int64_t>(PadLayoutPlanner::subagentPageCount(*parent), 1);
        const auto page = std::clamp<int64_t>(sub->page + step, 0, count - 1);
        if (page != sub->page) setPadMode(PadMode::subagents(sub->parentUID, page));
        return;
    }
    if (topicPresentation_) {
        const auto revision = topicNavigation_.revision;
        topicNavigation_.movePage(step, topicCatalog_);
        if (topicNavigation_.revision != revision) applyTopicNavigation(true);
        return;
    }
    const auto plan = frameLoop_->plan();
    const auto last = std::max<int64_t>(plan.pageCount, 1) - 1;
    const auto page = std::clamp<int64_t>(std::clamp<int64_t>(plan.page, 0, last) + step, 0, last);
    if (page != frameLoop_->page()) frameLoop_->setPage(page);
}

void AppController::openSubagentsView() {
    const auto focused = focusedSession();
    if (!focused || focused->subagents.empty()) return;
    if (allowHoldRequest_ || sendHoldState_) resetKeyInteraction();
    AppLog::log("subagents view: " + focused->uid() + ", " + std::to_string(focused->subagents.size()) + " subagents");
    setPadMode(PadMode::subagents(focused->uid(), 0));
    recordUIEvent(UICounter::subagents);
}

void AppController::releaseKeypad() { requestTakeover(false); }

std::optional<std::string> AppController::pickerTopicID(int64_t forKey) const {
    if (auto entry = topicNavigation_.pickerEntry(forKey)) return entry->id;
    return std::nullopt;
}

void AppController::selectTopic(const std::optional<std::string>& topicID) {
    if (!topicNavigation_.pickerOpen) return;
    if (!topicID) {
        topicNavigation_.closePicker();
        applyTopicNavigation(true);
        return;
    }
    const auto topic = topicCatalog_.topic(*topicID);
    const bool referenced = topicNavigation_.referencedTopicIDs().contains(*topicID) || *topicID == "all";
    if ((!topic || topic->memberUIDs.empty()) && !referenced) return;
    std::optional<TopicDefinition> definition;
    if (auto first = topicNavigation_.pickerEntry(0); first && first->id == *topicID) definition = first;
    else if (topic) definition = topic->definition;
    else if (*topicID == topicNavigation_.activeTopicID && topicPresentation_)
        definition = topicPresentation_->active.definition;
    else if (*topicID == "all") definition = TopicNavigationState::allDefinition();
    if (!definition) return;
    topicNavigation_.activate(*definition, topicCatalog_);
    applyTopicNavigation(true);
}

std::optional<HubNavigationTarget> AppController::hubNavigationTarget() const {
    const auto hub = frameLoop_->displayedHub();
    if (!hub) return std::nullopt;
    if (topicPresentation_) return hub->globalTarget;
    if (!hub->waitingTarget) return std::nullopt;
    const auto& waiting = *hub->waitingTarget;
    HubNavigationTarget target;
    target.sessionUID = waiting.uid;
    target.displayName = waiting.name;
    target.agent = waiting.agent;
    if (waiting.host != localHost) target.remoteHost = waiting.host;
    target.destinationTopicID = "all";
    target.destinationTopicName = TopicCopy::localized("topics.all");
    target.destinationPage = waiting.page;
    target.destinationPageCount = waiting.pageCount;
    target.presentationRevision = topicNavigation_.revision;
    return target;
}

void AppController::followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) {
    if (!target || target->presentationRevision != topicNavigation_.revision) return;
    const auto session = std::find_if(sessions_.begin(), sessions_.end(), [&](const SessionSnapshot& s) {
        return s.uid() == target->sessionUID && isWaiting(s.activity);
    });
    if (session == sessions_.end()) return;
    const auto chosen = *session;
    if (!topicPresentation_) {
        frameLoop_->setPage(chosen.slot / 8);
    } else {
        if (!topicNavigation_.topic(*target, sessions_, topicCatalog_)) return;
        applyTopicNavigation(true);
    }
    if (!demoSceneID_) trackerExtras()->markRead(chosen.uid());
    setPadMode(PadMode::focus(chosen.uid()));
    focusedQuestionView(false);
    frameLoop_->stampInput();
}

void AppController::leaveSubagentFocus() {
    const auto mode = padMode();
    if (const auto* sf = std::get_if<PadMode::SubagentFocus>(&mode.value)) {
        const auto planned =
            PadLayoutPlanner::plan(sessions_, frameLoop_->page(), PadMode::subagents(sf->parentUID, sf->page));
        setPadMode(planned.layout.mode);
    }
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

void AppController::leaveSubagentsView() {
    const auto mode = padMode();
    if (const auto* sub = std::get_if<PadMode::Subagents>(&mode.value)) {
        setPadMode(PadMode::focus(sub->parentUID));
        focusedQuestionView(false);
    }
}

void AppController::answerOnComputer() {
    if (demoSceneID_) return;
    const auto focused = focusedSession();
    if (!focused) return;
    focusSession(*focused);
    cancelKeyInteractions();
}

SessionTrackerExtras* AppController::trackerExtras() const { return tracker_.get(); }

}  // namespace vazadar
