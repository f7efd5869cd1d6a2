#include "Vazadar/VazadarApp/Popover/RequestDetailPanelState.hpp"

#include <algorithm>

namespace vazadar {

RequestDetailPanelState::RequestDetailPanelState(SessionSnapshot displayed, std::function<void()> changed)
    : model_{std::move(displayed)}, shared_(std::make_shared<Shared>()) {
    shared_->changed = std::move(changed);
}

bool RequestDetailPanelState::answerable(const std::optional<SessionSnapshot>& current, bool enabled, Date now) const {
    return !shared_->result && model_.answerableOnScreen(current, enabled, now);
}

bool RequestDetailPanelState::picksAreValid() const {
    const auto& question = model_.session.pendingQuestion;
    if (!question) return false;
    std::vector<std::vector<int64_t>> wide;
    for (const auto& list : picks_) wide.emplace_back(list.begin(), list.end());
    return RequestDetailModel::picksAreValid(wide, *question);
}

std::string RequestDetailPanelState::outcomeText(ApprovalDecisionOutcome outcome, bool allow, const AgentKind& agent) {
    switch (outcome) {
        case ApprovalDecisionOutcome::sent: return "Sent";
        case ApprovalDecisionOutcome::delivered:
            if (agent == AgentKind::codex) return "Sent to Codex";
            return allow ? "Allowed" : "Denied";
        case ApprovalDecisionOutcome::unknownRequest:
        case ApprovalDecisionOutcome::expired:
        case ApprovalDecisionOutcome::disabled: return std::string(requestChangedText);
    }
    return std::string(requestChangedText);
}

void RequestDetailPanelState::decide(bool allow, const PopoverActions& actions) {
    shared_->result = "Sending\u2026";
    if (shared_->changed) shared_->changed();
    std::weak_ptr<Shared> weak = shared_;
    const AgentKind agent = model_.session.agent;
    auto done = [weak, allow, agent](ApprovalDecisionOutcome outcome) {
        const auto shared = weak.lock();
        if (!shared) return;  // the panel closed meanwhile
        shared->result = outcomeText(outcome, allow, agent);
        if (shared->changed) shared->changed();
    };
    if (actions.decideAsync) actions.decideAsync(model_.session, allow, std::move(done));
    else done(ApprovalDecisionOutcome::disabled);
}

void RequestDetailPanelState::send(const PopoverActions& actions) {
    const bool handed = actions.answer && actions.answer(model_.session, picks_);
    shared_->result = handed ? std::string("Sent") : std::string(requestChangedText);
    if (shared_->changed) shared_->changed();
}

void RequestDetailPanelState::togglePick(size_t question, int option) {
    const auto& pending = model_.session.pendingQuestion;
    if (!pending || question >= pending->questions.size()) return;
    if (picks_.size() != pending->questions.size()) picks_.assign(pending->questions.size(), {});
    auto& list = picks_[question];
    if (pending->questions[question].multiSelect) {
        if (std::ranges::find(list, option) != list.end()) {
            std::erase(list, option);
        } else {
            list.push_back(option);
            std::ranges::sort(list);
        }
    } else {
        list = {option};
    }
}

std::optional<std::string> RequestDetailPanelState::statusLine(bool answerable) const {
    if (shared_->result) return shared_->result;
    if (answerable) return std::nullopt;
    return model_.session.agent == AgentKind::codex ? "Answer in Codex" : "Answer on screen";
}

std::string RequestDetailPanelState::hostLine() const {
    return "Host: " + (isLocal() ? std::string("This computer") : model_.session.host);
}

}  // namespace vazadar
