#include <gtest/gtest.h>

#include "VazadarContracts/Pad/KeyContent.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using A = SessionActivity;
using testing::session;

size_t hashOf(const KeyContent& c) { return std::hash<KeyContent>{}(c); }

// One content of every case and one part of every focus case, all pairwise different.
std::vector<KeyContent> distinctContents() {
    const SessionSnapshot s = session("a", 0, A::thinking);
    SubagentSnapshot sub;
    sub.id = "sub";
    sub.parentUID = s.uid();
    TopicKey topic;
    topic.topic.definition.id = "t";
    const QuestionStrip strip = QuestionStrip::make("H", "Text?", false, 0, 1, false, false, true, 5);
    return {
        KeyContent::empty(),
        KeyContent::session(s),
        KeyContent::hub(HubSummary::build(std::vector{s}, 0, "Grid")),
        KeyContent::topic(topic),
        KeyContent::notice(Notice{"", std::nullopt, Notice::Tone::neutral}),
        KeyContent::focus(s, FocusPart::orb()),
        KeyContent::focus(s, FocusPart::title()),
        KeyContent::focus(s, FocusPart::status()),
        KeyContent::focus(s, FocusPart::agents()),
        KeyContent::focus(s, FocusPart::text(0)),
        KeyContent::focus(s, FocusPart::text(1)),
        KeyContent::focus(s, FocusPart::approveDeny(ApprovalKeyState::idle())),
        KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState::idle())),
        KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState(0.5, std::nullopt))),
        KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState(0.25, std::nullopt))),
        KeyContent::focus(s, FocusPart::subagent(sub)),
        KeyContent::focus(s, FocusPart::subagentsSummary(SubagentsSummary{3, 11, 0, 2})),
        KeyContent::focus(s, FocusPart::subagentsSummary(SubagentsSummary{3, 11, 1, 2})),
        KeyContent::focus(s, FocusPart::questionOption(QuestionOptionTile{1, "Yes", "", false, false, false, false})),
        KeyContent::focus(s, FocusPart::questionText(0, strip)),
        KeyContent::focus(s, FocusPart::questionText(1, strip)),
        KeyContent::focus(s, FocusPart::questionOther(false, false)),
        KeyContent::focus(s, FocusPart::questionOther(true, false)),
        KeyContent::focus(s, FocusPart::questionSend(QuestionSendState(QuestionSendMode::send, 0, true, ""))),
        KeyContent::focus(session("b", 0, A::thinking), FocusPart::title()),
    };
}

TEST(KeyContentTest, CasesAndPayloadsDecideEquality) {
    const auto contents = distinctContents();
    for (size_t i = 0; i < contents.size(); ++i) {
        for (size_t j = 0; j < contents.size(); ++j) {
            EXPECT_EQ(contents[i] == contents[j], i == j) << i << " vs " << j;
            if (i != j) {
                EXPECT_NE(hashOf(contents[i]), hashOf(contents[j])) << i << " vs " << j;
            }
        }
    }
    const auto again = distinctContents();
    for (size_t i = 0; i < contents.size(); ++i) {
        EXPECT_EQ(contents[i], again[i]) << i;
        EXPECT_EQ(hashOf(contents[i]), hashOf(again[i])) << i;
    }
}

TEST(KeyContentTest, FocusComparesTheWholeSession) {
    SessionSnapshot a = session("a", 0, A::thinking);
    SessionSnapshot pinned = a;
    pinned.isPinned = true;
    EXPECT_NE(KeyContent::focus(a, FocusPart::title()), KeyContent::focus(pinned, FocusPart::title()));
    EXPECT_NE(KeyContent::session(a), KeyContent::session(pinned));
    EXPECT_NE(KeyContent::session(a), KeyContent::focus(a, FocusPart::orb()));
}

TEST(KeyContentTest, ZeroHoldProgressesAreEqual) {
    const SessionSnapshot s = session("a", 0, A::waitingPermission);
    ApprovalKeyState negativeZero;
    negativeZero.holdProgress = -0.0;
    const KeyContent x = KeyContent::focus(s, FocusPart::approveAllow(ApprovalKeyState::idle()));
    const KeyContent y = KeyContent::focus(s, FocusPart::approveAllow(negativeZero));
    EXPECT_EQ(x, y);
    EXPECT_EQ(hashOf(x), hashOf(y));
}

TEST(KeyContentTest, QuestionParts) {
    const QuestionStrip strip;
    struct Case {
        FocusPart part;
        bool question;
    };
    const Case cases[] = {
        {FocusPart::orb(), false},
        {FocusPart::title(), false},
        {FocusPart::status(), false},
        {FocusPart::agents(), false},
        {FocusPart::text(0), false},
        {FocusPart::approveDeny({}), false},
        {FocusPart::approveAllow({}), false},
        {FocusPart::subagent({}), false},
        {FocusPart::subagentsSummary({}), false},
        {FocusPart::questionOption({}), true},
        {FocusPart::questionText(0, strip), true},
        {FocusPart::questionText(7, strip), true},
        {FocusPart::questionOther(false, true), true},
        {FocusPart::questionSend({}), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].part.isQuestion(), cases[i].question) << i;
}

TEST(KeyContentTest, CasePositionsMatchTheDeclaredOrder) {
    EXPECT_EQ(KeyContent::empty().value.index(), 0u);
    EXPECT_EQ(KeyContent::notice({}).value.index(), 5u);
    EXPECT_EQ(FocusPart::orb().value.index(), 0u);
    EXPECT_EQ(FocusPart::questionSend({}).value.index(), 12u);
}

}  // namespace
}  // namespace vazadar
