#include "VazadarSessions/Layout/QuestionPicker.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vazadar {

namespace {

constexpr std::string_view kCodexDesktopPrefix = "codex-desktop:";

std::string decimal(int64_t n) { return fmt::format("{}", n); }

bool answerOnMac(const SessionSnapshot& session, const QuestionViewState& state) {
    if (!state.info.isAnswerable()) return true;
    if (session.agent == AgentKind::zcode) return true;
    if (session.agent == AgentKind::codex) {
        if (session.host != localHost) return true;
        if (!state.info.requestID || !state.info.requestID->starts_with(kCodexDesktopPrefix)) return true;
    }
    return false;
}

std::vector<KeyContent> answeringLayout(const SessionSnapshot& session, const QuestionViewState& state) {
    std::vector<KeyContent> keys(9, KeyContent::focus(session, FocusPart::orb()));
    const bool m = answerOnMac(session, state);
    const bool f = state.feedback.has_value();
    const auto i = static_cast<size_t>(state.index);
    const QuestionSpec& q = state.info.questions[i];
    static const std::vector<int64_t> none;
    const std::vector<int64_t>& picked = i < state.picks.size() ? state.picks[i] : none;

    for (size_t k = 0; k < QuestionPicker::optionKeys.size() && k < q.options.size(); ++k) {
        const bool isPicked = std::find(picked.begin(), picked.end(), static_cast<int64_t>(k)) != picked.end();
        QuestionOptionTile tile{static_cast<int64_t>(k) + 1, q.options[k].label, q.options[k].description, isPicked,
                                q.multiSelect, m, f && !isPicked};
        keys[static_cast<size_t>(QuestionPicker::optionKeys[k])] = KeyContent::focus(session, FocusPart::questionOption(tile));
    }
    const QuestionStrip strip{q.header, q.text, q.multiSelect, state.index, state.questionCount(), m, false, f,
                              state.shownAt.secondsSinceReferenceDate};
    for (size_t t = 0; t < QuestionPicker::textKeys.size(); ++t) {
        keys[static_cast<size_t>(QuestionPicker::textKeys[t])] =
            KeyContent::focus(session, FocusPart::questionText(static_cast<int64_t>(t), strip));
    }
    keys[QuestionPicker::otherKey] = KeyContent::focus(session, FocusPart::questionOther(m, m || f));
    keys[QuestionPicker::sendKey] = KeyContent::focus(session, FocusPart::questionSend(QuestionPicker::sendState(state, m)));
    return keys;
}

QuestionStrip readOnlyStrip(std::string header, std::string text, double since) {
    return QuestionStrip{std::move(header), std::move(text), false, 0, 1, true, true, false, since};
}

std::vector<KeyContent> readOnlyLayout(const SessionSnapshot& session, const QuestionViewState& state) {
    std::vector<KeyContent> keys(9, KeyContent::focus(session, FocusPart::orb()));
    const double since = state.shownAt.secondsSinceReferenceDate;
    const auto& questions = state.info.questions;
    for (size_t k = 0; k < questions.size() && k < 9; ++k) {
        const auto& q = questions[k];
        keys[k] = KeyContent::focus(
            session, FocusPart::questionText(0, readOnlyStrip("Question " + decimal(static_cast<int64_t>(k) + 1),
                                                              q.header.empty() ? q.text : q.header, since)));
    }
    const int64_t n = static_cast<int64_t>(questions.size());
    keys[4] = KeyContent::focus(
        session, FocusPart::questionText(0, readOnlyStrip(n == 1 ? std::string("1 question") : decimal(n) + " questions", "", since)));
    const auto& builtIns = AgentKind::builtIns();
    const bool builtIn = std::find(builtIns.begin(), builtIns.end(), session.agent) != builtIns.end();
    keys[5] = KeyContent::focus(
        session, FocusPart::questionText(
                     0, readOnlyStrip("Answer in app",
                                      builtIn ? "Reply in " + session.agent.displayName() + "." : "Reply in the agent.", since)));
    keys[7] = KeyContent::focus(session, FocusPart::questionOther(true, true));
    keys[8] = KeyContent::focus(session, FocusPart::questionSend(QuestionSendState(QuestionSendMode::answerOnMac, 0, true, "")));
    return keys;
}

}  // namespace

std::optional<std::vector<KeyContent>> QuestionPicker::keys(const SessionSnapshot& session,
                                                           const std::optional<QuestionViewState>& view) {
    const std::string uid = session.uid();
    std::optional<QuestionViewState> chosen;
    if (view && view->uid == uid && (view->sending || view->feedback)) {
        chosen = *view;
    } else {
        if (!session.pendingQuestion || session.pendingQuestion->questions.empty()) return std::nullopt;
        if (view && view->uid == uid && view->matches(*session.pendingQuestion)) {
            chosen = *view;
        } else {
            chosen = QuestionViewState(uid, *session.pendingQuestion, session.pendingQuestion->requestedAt);
        }
    }
    if (chosen->index < 0 || chosen->index >= chosen->questionCount()) return std::nullopt;
    if (!chosen->info.isAnswerable() && !chosen->feedback) return readOnlyLayout(session, *chosen);
    return answeringLayout(session, *chosen);
}

QuestionSendState QuestionPicker::sendState(const QuestionViewState& state, bool answerOnMac) {
    const int64_t n = state.questionCount();
    if (state.feedback) return QuestionSendState(*state.feedback, 0, true, "");
    if (answerOnMac) return QuestionSendState(QuestionSendMode::answerOnMac, 0, true, "");
    if (state.sending) return QuestionSendState(QuestionSendMode::send, 0, false, "Sending");
    const bool last = state.index >= n - 1;
    const bool currentPicked = state.index >= 0 && static_cast<size_t>(state.index) < state.picks.size() &&
                               !state.picks[static_cast<size_t>(state.index)].empty();
    if (!last) {
        if (currentPicked) return QuestionSendState(QuestionSendMode::next, 0, true, "question " + decimal(state.index + 2));
        return QuestionSendState(QuestionSendMode::next, 0, false, "pick first");
    }
    if (auto first = state.firstUnansweredIndex()) {
        if (*first == state.index) return QuestionSendState(QuestionSendMode::send, 0, false, "pick first");
        return QuestionSendState(QuestionSendMode::send, 0, false, "answer " + decimal(*first + 1) + " first");
    }
    const double hold = std::isnan(state.sendHold) ? 0.0 : std::clamp(state.sendHold, 0.0, 1.0);
    return QuestionSendState(QuestionSendMode::send, hold, true, n == 1 ? std::string("1 answer") : decimal(n) + " answers");
}

}  // namespace vazadar
