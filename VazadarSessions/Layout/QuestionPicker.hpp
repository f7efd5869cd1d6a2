#pragma once
// The question of one session on the keypad: its answering state, and the nine keys that
// draw a question.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct QuestionPicker {
    static constexpr double pickDelay = 0.3;
    static constexpr std::array<int64_t, 4> optionKeys{0, 1, 2, 6};
    static constexpr std::array<int64_t, 3> textKeys{3, 4, 5};
    static constexpr int64_t otherKey = 7;
    static constexpr int64_t sendKey = 8;

    QuestionViewState state;

    const PendingQuestionInfo& info() const { return state.info; }
    int64_t index() const { return state.index; }
    const std::vector<std::vector<int64_t>>& picks() const { return state.picks; }
    double sendHold() const { return state.sendHold; }
    void setSendHold(double value) { state.sendHold = value; }

    bool matches(const PendingQuestionInfo& other) const { return state.matches(other); }
    bool canSend() const { return state.canSend(); }
    bool isLastQuestion() const { return state.isLastQuestion(); }
    std::optional<int64_t> firstUnansweredIndex() const { return state.firstUnansweredIndex(); }
    Date picksOpenAt() const { return state.picksOpenAt(); }
    bool isUnanswerable() const { return state.isUnanswerable(); }

    bool pick(int64_t option, Date now) { return state.pick(option, now); }
    bool advance(Date now) { return state.advance(now); }
    bool step(int64_t by, Date now) { return state.step(by, now); }
    void markShown(Date at) { state.markShown(at); }
    void beginSending() { state.beginSending(); }
    void finish(QuestionSendMode mode) { state.finish(mode); }

    // The nine keys of the session's question, or none when there is nothing to draw.
    static std::optional<std::vector<KeyContent>> keys(const SessionSnapshot& session,
                                                       const std::optional<QuestionViewState>& view);
    // What the send key shows.
    static QuestionSendState sendState(const QuestionViewState& state, bool answerOnMac);

    bool operator==(const QuestionPicker&) const = default;
};

inline void hashInto(Hasher& h, const QuestionPicker& p) { h.combine(p.state); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::QuestionPicker);
