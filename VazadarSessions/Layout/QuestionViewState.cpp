#include "VazadarSessions/Layout/QuestionViewState.hpp"

#include <algorithm>

#include "VazadarSessions/Layout/QuestionPicker.hpp"

namespace vazadar {

QuestionViewState::QuestionViewState(std::string uid, PendingQuestionInfo info, Date shownAt)
    : uid(std::move(uid)), info(std::move(info)), shownAt(shownAt) {
    picks.assign(this->info.questions.size(), {});
}

QuestionViewState::QuestionViewState(std::string uid, PendingQuestionInfo info, int64_t index,
                                     std::optional<std::vector<std::vector<int64_t>>> picks, double sendHold,
                                     std::optional<QuestionSendMode> feedback, Date shownAt)
    : uid(std::move(uid)), info(std::move(info)), sendHold(sendHold), feedback(feedback), shownAt(shownAt) {
    const int64_t n = questionCount();
    this->index = n == 0 ? 0 : std::clamp<int64_t>(index, 0, n - 1);
    if (picks) this->picks = std::move(*picks);
    else this->picks.assign(this->info.questions.size(), {});
}

namespace {
bool sameQuestions(const std::vector<QuestionSpec>& a, const std::vector<QuestionSpec>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& qa = a[i];
        const auto& qb = b[i];
        if (qa.text != qb.text || qa.header != qb.header || qa.multiSelect != qb.multiSelect) return false;
        if (qa.options.size() != qb.options.size()) return false;
        for (size_t k = 0; k < qa.options.size(); ++k) {
            if (qa.options[k].label != qb.options[k].label || qa.options[k].description != qb.options[k].description)
                return false;
        }
    }
    return true;
}
}  // namespace

bool QuestionViewState::matches(const PendingQuestionInfo& other) const {
    return info.requestID == other.requestID && info.digest == other.digest && sameQuestions(info.questions, other.questions);
}

bool QuestionViewState::isLastQuestion() const { return index >= questionCount() - 1; }

std::optional<int64_t> QuestionViewState::firstUnansweredIndex() const {
    for (size_t i = 0; i < picks.size(); ++i)
        if (picks[i].empty()) return static_cast<int64_t>(i);
    return std::nullopt;
}

bool QuestionViewState::canSend() const {
    if (!info.isAnswerable() || sending || feedback || !isLastQuestion()) return false;
    return std::all_of(picks.begin(), picks.end(), [](const auto& p) { return !p.empty(); });
}

Date QuestionViewState::picksOpenAt() const { return shownAt.addingTimeInterval(QuestionPicker::pickDelay); }

bool QuestionViewState::pick(int64_t option, Date now) {
    if (!info.isAnswerable() || sending) return false;
    if (now.timeIntervalSince(info.requestedAt) > info.maxAgeSeconds) return false;
    if (feedback) return false;
    if (now < picksOpenAt()) return false;
    if (index < 0 || index >= questionCount()) return false;
    const auto& question = info.questions[static_cast<size_t>(index)];
    if (option < 0 || option >= static_cast<int64_t>(question.options.size())) return false;
    if (static_cast<size_t>(index) >= picks.size()) return false;
    auto& list = picks[static_cast<size_t>(index)];
    if (question.multiSelect) {
        auto it = std::find(list.begin(), list.end(), option);
        if (it != list.end()) {
            list.erase(it);
        } else {
            list.push_back(option);
            std::sort(list.begin(), list.end());
        }
    } else {
        list = {option};
    }
    return true;
}

bool QuestionViewState::advance(Date now) {
    if (!info.isAnswerable() || sending || feedback) return false;
    int64_t next = 0;
    if (!isLastQuestion()) {
        if (index < 0 || static_cast<size_t>(index) >= picks.size() || picks[static_cast<size_t>(index)].empty()) return false;
        next = index + 1;
    } else {
        auto first = firstUnansweredIndex();
        if (!first || *first == index) return false;
        next = *first;
    }
    index = next;
    shownAt = now;
    sendHold = 0;
    return true;
}

bool QuestionViewState::step(int64_t by, Date now) {
    if (sending || feedback) return false;
    const int64_t n = questionCount();
    if (n == 0) return false;
    int64_t next = 0;
    if (__builtin_add_overflow(index, by, &next)) next = by < 0 ? 0 : n - 1;
    next = std::max<int64_t>(next, 0);
    next = std::min<int64_t>(next, n - 1);
    if (next == index) return false;
    index = next;
    shownAt = now;
    sendHold = 0;
    return true;
}

void QuestionViewState::markShown(Date at) {
    shownAt = at;
    sendHold = 0;
}

void QuestionViewState::beginSending() {
    sending = true;
    sendHold = 0;
}

void QuestionViewState::finish(QuestionSendMode mode) {
    sending = false;
    feedback = mode;
    sendHold = 0;
}

void hashInto(Hasher& h, const QuestionViewState& v) {
    h.combineAll(v.uid, v.info, v.index, v.picks, v.sendHold, v.sending, v.feedback, v.shownAt);
}

}  // namespace vazadar
