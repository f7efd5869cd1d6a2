#pragma once
// How far the answer to a pending question has come on the keypad.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Pad/QuestionKeyStates.hpp"

namespace vazadar {

struct QuestionViewState {
    std::string uid;
    PendingQuestionInfo info;
    int64_t index = 0;
    std::vector<std::vector<int64_t>> picks;  // one list of option positions per question
    double sendHold = 0;
    bool sending = false;
    std::optional<QuestionSendMode> feedback;
    Date shownAt{};

    QuestionViewState() = default;
    // A fresh state: the first question, nothing picked.
    QuestionViewState(std::string uid, PendingQuestionInfo info, Date shownAt);
    // Every field given; the index is clamped into the questions, absent picks are empty.
    QuestionViewState(std::string uid, PendingQuestionInfo info, int64_t index,
                      std::optional<std::vector<std::vector<int64_t>>> picks, double sendHold,
                      std::optional<QuestionSendMode> feedback, Date shownAt);

    // Same request id, digest and questions; the request time is not compared.
    bool matches(const PendingQuestionInfo& other) const;
    bool canSend() const;
    bool isLastQuestion() const;
    std::optional<int64_t> firstUnansweredIndex() const;
    Date picksOpenAt() const;
    bool isUnanswerable() const { return !info.isAnswerable(); }

    // Each changes the state only when it answers true.
    bool pick(int64_t option, Date now);
    bool advance(Date now);
    bool step(int64_t by, Date now);
    void markShown(Date at);
    void beginSending();
    void finish(QuestionSendMode mode);

    int64_t questionCount() const { return static_cast<int64_t>(info.questions.size()); }

    bool operator==(const QuestionViewState&) const = default;
};

void hashInto(Hasher& h, const QuestionViewState& v);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::QuestionViewState);
