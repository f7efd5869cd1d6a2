#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarContracts/Pad/Notice.hpp"
#include "VazadarContracts/Pad/QuestionKeyStates.hpp"
#include "VazadarContracts/Session/SubagentsSummary.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

TEST(KeyStatesTest, HoldProgressIsClamped) {
    struct Case {
        double in, out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& c : {Case{-0.2, 0}, Case{1.7, 1}, Case{0.25, 0.25}, Case{std::nan(""), 0}, Case{1, 1},
                          Case{-0.0, 0}, Case{inf, 1}, Case{-inf, 0}}) {
        for (auto feedback : {std::optional<ApprovalFeedback>{}, std::optional{ApprovalFeedback::denied}}) {
            const ApprovalKeyState approval(c.in, feedback);
            EXPECT_EQ(approval.holdProgress, c.out) << c.in;
            EXPECT_FALSE(std::signbit(approval.holdProgress)) << c.in;
            EXPECT_EQ(approval.feedback, feedback);
        }
        const QuestionSendState send(QuestionSendMode::send, c.in, true, "2 answers");
        EXPECT_EQ(send.holdProgress, c.out) << c.in;
        EXPECT_EQ(send.mode, QuestionSendMode::send);
        EXPECT_TRUE(send.enabled);
        EXPECT_EQ(send.bottomLine, "2 answers");
    }
}

TEST(KeyStatesTest, ApprovalStateEqualityAndHash) {
    EXPECT_EQ(ApprovalKeyState::idle(), ApprovalKeyState(0, std::nullopt));
    ApprovalKeyState zero, negativeZero;
    negativeZero.holdProgress = -0.0;  // set directly, bypassing the clamp
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<ApprovalKeyState>{}(zero), std::hash<ApprovalKeyState>{}(negativeZero));
    EXPECT_NE(ApprovalKeyState(0.5, std::nullopt), ApprovalKeyState(0.25, std::nullopt));
    EXPECT_NE(ApprovalKeyState(0.5, ApprovalFeedback::sent), ApprovalKeyState(0.5, std::nullopt));
    EXPECT_NE(std::hash<ApprovalKeyState>{}(ApprovalKeyState(0.5, ApprovalFeedback::sent)),
              std::hash<ApprovalKeyState>{}(ApprovalKeyState(0.5, ApprovalFeedback::allowed)));
    EXPECT_EQ(ApprovalTiming::holdSeconds, 0.6);
    EXPECT_EQ(ApprovalTiming::feedbackSeconds, 1.0);
}

TEST(KeyStatesTest, SubagentsSummaryLabels) {
    EXPECT_EQ((SubagentsSummary{3, 11, 0, 1}).countLabel(), "3 of 11");
    EXPECT_EQ((SubagentsSummary{0, 0, 0, 0}).countLabel(), "0 of 0");
    EXPECT_EQ((SubagentsSummary{0, 0, 0, 0}).pageLabel(), std::nullopt);
    EXPECT_EQ((SubagentsSummary{0, 0, 0, 1}).pageLabel(), std::nullopt);
    EXPECT_EQ((SubagentsSummary{0, 0, 0, 2}).pageLabel(), "Page 1 of 2");
    EXPECT_EQ((SubagentsSummary{0, 0, 1, 3}).pageLabel(), "Page 2 of 3");
    EXPECT_EQ((SubagentsSummary{0, 0, INT64_MAX, 3}).pageLabel(), "Page 9223372036854775808 of 3");
}

TEST(KeyStatesTest, TextNamesAreExact) {
    EXPECT_EQ(fromString<QuestionSendMode>("notSent"), QuestionSendMode::notSent);
    EXPECT_EQ(fromString<QuestionSendMode>("NotSent"), std::nullopt);
    EXPECT_EQ(fromString<QuestionSendMode>("Send"), std::nullopt);
    for (auto mode : questionSendModeAllCases) EXPECT_EQ(fromString<QuestionSendMode>(toString(mode)), mode);
    for (auto feedback : approvalFeedbackAllCases) EXPECT_EQ(fromString<ApprovalFeedback>(toString(feedback)), feedback);
    EXPECT_EQ(fromString<Notice::Tone>("attention"), Notice::Tone::attention);
    EXPECT_EQ(fromString<Notice::Tone>("Error"), std::nullopt);

    EXPECT_EQ(decodeJSON<QuestionSendMode>("\"answerOnMac\"").value(), QuestionSendMode::answerOnMac);
    EXPECT_EQ(encodeJSON(QuestionSendMode::answerOnMac).value(), "\"answerOnMac\"");
    EXPECT_EQ(encodeJSON(ApprovalFeedback::denied).value(), "\"denied\"");
    EXPECT_EQ(encodeJSON(Notice::Tone::error).value(), "\"error\"");
    EXPECT_EQ(decodeJSON<Notice::Tone>("\"neutral\"").value(), Notice::Tone::neutral);
    auto allow = decodeJSON<ApprovalFeedback>("\"allow\"");
    ASSERT_FALSE(allow);
    EXPECT_EQ(allow.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_FALSE(decodeJSON<Notice::Tone>("3"));
}

TEST(KeyStatesTest, Outcomes) {
    using M = QuestionSendMode;
    for (auto mode : questionSendModeAllCases) {
        const bool expected = mode == M::sent || mode == M::answered || mode == M::closed || mode == M::notSent;
        EXPECT_EQ(isOutcome(mode), expected) << toString(mode);
    }
    EXPECT_FALSE(isOutcome(M::answerOnMac));
}

TEST(KeyStatesTest, RecordsCompareEveryField) {
    EXPECT_NE((Notice{"Hook missing", std::nullopt, Notice::Tone::attention}),
              (Notice{"Hook missing", std::string(), Notice::Tone::attention}));
    EXPECT_NE(std::hash<Notice>{}(Notice{"a", std::nullopt, Notice::Tone::neutral}),
              std::hash<Notice>{}(Notice{"a", std::string(), Notice::Tone::neutral}));
    EXPECT_NE((Notice{"a", std::nullopt, Notice::Tone::neutral}), (Notice{"a", std::nullopt, Notice::Tone::error}));

    const QuestionStrip strip = QuestionStrip::make("Deploy", "Which target?", false, 0, 2, false, true, false, 10.0);
    EXPECT_TRUE(strip.dimmed);
    EXPECT_FALSE(strip.singleTile);
    QuestionStrip later = strip;
    later.since = 11.0;
    EXPECT_NE(strip, later);
    EXPECT_NE(std::hash<QuestionStrip>{}(strip), std::hash<QuestionStrip>{}(later));

    const QuestionOptionTile tile{1, "Staging", "", false, false, false, false};
    for (int field = 0; field < 7; ++field) {
        QuestionOptionTile other = tile;
        switch (field) {
            case 0: other.number = 2; break;
            case 1: other.label = "Prod"; break;
            case 2: other.detail = "d"; break;
            case 3: other.picked = true; break;
            case 4: other.multi = true; break;
            case 5: other.readOnly = true; break;
            case 6: other.dimmed = true; break;
        }
        EXPECT_NE(tile, other) << field;
        EXPECT_NE(std::hash<QuestionOptionTile>{}(tile), std::hash<QuestionOptionTile>{}(other)) << field;
    }
    EXPECT_NE(QuestionSendState(QuestionSendMode::send, 0, true, ""), QuestionSendState(QuestionSendMode::send, 0, false, ""));
    EXPECT_NE(QuestionSendState(QuestionSendMode::send, 0, true, ""), QuestionSendState(QuestionSendMode::next, 0, true, ""));
}

}  // namespace
}  // namespace vazadar
