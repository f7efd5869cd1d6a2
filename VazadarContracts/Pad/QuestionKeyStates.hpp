#pragma once
// The keys of a pending question: option tiles, the question strip and the send key.
#include <cstdint>
#include <string>
#include <string_view>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

// One answer option on one key.
struct QuestionOptionTile {
    int64_t number = 0;  // counted from 1
    std::string label;
    std::string detail;  // empty when the option has none
    bool picked = false;
    bool multi = false;
    bool readOnly = false;
    bool dimmed = false;

    bool operator==(const QuestionOptionTile&) const = default;
};

inline void hashInto(Hasher& h, const QuestionOptionTile& t) {
    h.combineAll(t.number, t.label, t.detail, t.picked, t.multi, t.readOnly, t.dimmed);
}

// The text of one question, laid out over one or more keys.
struct QuestionStrip {
    std::string header;
    std::string text;
    bool multi = false;
    int64_t index = 0;  // among the request's questions, from 0
    int64_t count = 0;
    bool readOnly = false;
    bool singleTile = false;
    bool dimmed = false;
    double since = 0;  // seconds since 2001-01-01 00:00 UTC

    // Parameters in the order the initializer takes them: dimmed before singleTile.
    static QuestionStrip make(std::string header, std::string text, bool multi, int64_t index, int64_t count,
                              bool readOnly, bool dimmed, bool singleTile, double since) {
        return QuestionStrip{std::move(header), std::move(text), multi, index, count, readOnly, singleTile, dimmed, since};
    }

    bool operator==(const QuestionStrip&) const = default;
};

inline void hashInto(Hasher& h, const QuestionStrip& s) {
    h.combineAll(s.header, s.text, s.multi, s.index, s.count, s.readOnly, s.singleTile, s.dimmed, s.since);
}

enum class QuestionSendMode { send, next, sent, answered, closed, notSent, answerOnMac, hidden };

template <>
struct RawValueNames<QuestionSendMode> {
    static constexpr std::string_view typeName = "QuestionSendMode";
    static constexpr RawValueTable<QuestionSendMode, 8> table{{
        {QuestionSendMode::send, "send"},
        {QuestionSendMode::next, "next"},
        {QuestionSendMode::sent, "sent"},
        {QuestionSendMode::answered, "answered"},
        {QuestionSendMode::closed, "closed"},
        {QuestionSendMode::notSent, "notSent"},
        {QuestionSendMode::answerOnMac, "answerOnMac"},
        {QuestionSendMode::hidden, "hidden"},
    }};
};

inline constexpr auto questionSendModeAllCases = allCases<QuestionSendMode>;

// sent, answered, closed and notSent.
constexpr bool isOutcome(QuestionSendMode mode) {
    return mode == QuestionSendMode::sent || mode == QuestionSendMode::answered || mode == QuestionSendMode::closed ||
           mode == QuestionSendMode::notSent;
}

// The send key of a question.
struct QuestionSendState {
    QuestionSendMode mode = QuestionSendMode::hidden;
    double holdProgress = 0;  // 0...1
    bool enabled = false;
    std::string bottomLine;  // empty for none

    QuestionSendState() = default;
    QuestionSendState(QuestionSendMode mode, double holdProgress, bool enabled, std::string bottomLine)
        : mode(mode), holdProgress(clampHoldProgress(holdProgress)), enabled(enabled), bottomLine(std::move(bottomLine)) {}

    bool operator==(const QuestionSendState&) const = default;
};

inline void hashInto(Hasher& h, const QuestionSendState& s) {
    h.combineAll(toString(s.mode), s.holdProgress, s.enabled, s.bottomLine);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::QuestionOptionTile);
VAZADAR_STD_HASH(vazadar::QuestionStrip);
VAZADAR_STD_HASH(vazadar::QuestionSendState);
