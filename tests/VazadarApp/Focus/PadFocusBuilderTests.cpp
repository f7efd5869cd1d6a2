#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using Role = PadFocus::Role;
using Touch = PadFocus::Touch;
using Button = PadFocus::Button;

SessionSnapshot focused() { return testing::session("f", 0, SessionActivity::waitingQuestion); }

// A focus page whose listed keys show those parts; the others show the title part.
PadLayout page(const std::map<size_t, FocusPart>& parts, const SessionSnapshot& s = focused(),
               PadMode mode = PadMode::focus("claude-code/local/f")) {
    std::vector<KeyContent> keys;
    for (size_t i = 0; i < 9; ++i) {
        auto it = parts.find(i);
        keys.push_back(KeyContent::focus(s, it != parts.end() ? it->second : FocusPart::title()));
    }
    return PadLayout(std::move(keys), std::move(mode));
}

FocusPart option(int64_t number, std::string label) {
    return FocusPart::questionOption(QuestionOptionTile{number, std::move(label), "d" + std::to_string(number)});
}

FocusPart send(QuestionSendMode mode) { return FocusPart::questionSend(QuestionSendState(mode, 0, true, "")); }

FocusPart strip(std::string header, std::string text) {
    return FocusPart::questionText(0, QuestionStrip{std::move(header), std::move(text)});
}

Button b(Role role, int64_t key, Touch touch) { return Button{role, key, touch, std::nullopt}; }

TEST(PadFocusBuilderTest, ApprovalAndPlainViews) {
    const auto deny = FocusPart::approveDeny({});
    const auto allow = FocusPart::approveAllow({});
    struct Case {
        const char* name;
        std::map<size_t, FocusPart> parts;
        std::vector<Button> buttons;
    };
    const Case cases[] = {
        {"plain", {}, {b(Role::exit, 8, Touch::tap)}},
        {"deny and allow", {{6, deny}, {8, allow}},
         {b(Role::deny, 6, Touch::tap), b(Role::allow, 8, Touch::hold), b(Role::exit, 0, Touch::tap)}},
        {"allow only", {{8, allow}}, {b(Role::allow, 8, Touch::hold), b(Role::exit, 0, Touch::tap)}},
        {"deny only", {{6, deny}}, {b(Role::deny, 6, Touch::tap), b(Role::exit, 8, Touch::tap)}},
        {"deny elsewhere", {{7, deny}}, {b(Role::exit, 8, Touch::tap)}},
    };
    for (const auto& c : cases) {
        auto focus = PadFocusBuilder::make(page(c.parts));
        ASSERT_TRUE(focus.has_value()) << c.name;
        EXPECT_EQ(focus->buttons, c.buttons) << c.name;
        EXPECT_FALSE(focus->question.has_value()) << c.name;
    }
    auto sub = PadFocusBuilder::make(page({}, focused(), PadMode::subagentFocus("p", "s", 0)));
    EXPECT_EQ(sub->buttons, std::vector<Button>{b(Role::exit, 8, Touch::tap)});
}

TEST(PadFocusBuilderTest, QuestionViews) {
    auto answerable = focused();
    answerable.pendingQuestion = PendingQuestionInfo{"q", "d", {QuestionSpec{"?", "", false, {{"a", ""}, {"b", ""}}}}};
    auto unanswerable = answerable;
    unanswerable.pendingQuestion->digest.reset();

    const std::map<size_t, FocusPart> parts = {
        {0, option(1, "Yes")}, {1, option(2, "No")}, {2, option(3, "Maybe")}, {6, option(4, "Later")},
        {3, strip("Scope", "Which files?")}, {8, send(QuestionSendMode::send)}};
    auto focus = PadFocusBuilder::make(page(parts, answerable));
    ASSERT_TRUE(focus.has_value());
    const std::vector<Button> expected = {
        Button{Role::option, 0, Touch::tap, Button::Content{"Yes", "d1"}},
        Button{Role::option, 1, Touch::tap, Button::Content{"No", "d2"}},
        Button{Role::option, 2, Touch::tap, Button::Content{"Maybe", "d3"}},
        Button{Role::option, 6, Touch::tap, Button::Content{"Later", "d4"}},
        b(Role::send, 8, Touch::hold),
        b(Role::exit, 3, Touch::tap),
    };
    EXPECT_EQ(focus->buttons, expected);
    EXPECT_EQ(focus->question, "Which files?");

    auto without = PadFocusBuilder::make(page(parts, unanswerable));
    EXPECT_EQ(without->buttons.size(), 5u);
    EXPECT_EQ(without->buttons.back().role, Role::send);

    auto next = PadFocusBuilder::make(page({{0, option(1, "A")}, {8, send(QuestionSendMode::next)}}, answerable));
    EXPECT_EQ(next->buttons[1], b(Role::send, 8, Touch::tap));
    // A hidden send key adds nothing, yet the view stays a question view: no key 8 exit.
    auto hidden = PadFocusBuilder::make(page({{0, option(1, "A")}, {8, send(QuestionSendMode::hidden)}}, answerable));
    EXPECT_EQ(hidden->buttons, (std::vector<Button>{Button{Role::option, 0, Touch::tap, Button::Content{"A", "d1"}},
                                                    b(Role::exit, 3, Touch::tap)}));
}

TEST(PadFocusBuilderTest, QuestionTextFromStrips) {
    struct Case {
        std::map<size_t, FocusPart> parts;
        std::optional<std::string> question;
    };
    const Case cases[] = {
        {{{3, strip("Scope", "Which files?")}, {4, strip("Scope", "Which files?")}}, "Which files?"},
        {{{3, strip("Scope", "Which files?")}, {4, strip("", "Proceed?")}}, "Scope: Which files?\nProceed?"},
        {{{3, strip("A", "Same")}, {4, strip("B", "Same")}}, "A: Same\nB: Same"},
        {{{3, FocusPart::questionOther(false, false)}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PadFocusBuilder::make(page(c.parts))->question, c.question);
}

TEST(PadFocusBuilderTest, AbsentFocus) {
    EXPECT_FALSE(PadFocusBuilder::make(page({}, focused(), PadMode::grid())));
    EXPECT_FALSE(PadFocusBuilder::make(page({}, focused(), PadMode::subagents("p", 0))));
    EXPECT_FALSE(PadFocusBuilder::make(PadLayout({}, PadMode::focus("x"))));
    EXPECT_FALSE(PadFocusBuilder::make(page({{4, option(1, "A")}})));
    EXPECT_FALSE(PadFocusBuilder::make(page({{5, option(1, "A")}})));
}

}  // namespace
}  // namespace vazadar
