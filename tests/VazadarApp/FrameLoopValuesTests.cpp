#include <gtest/gtest.h>

#include <cmath>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopFrames.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopHoldProgress.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopRate.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopTuning.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadStateProjector.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoopMode;

TEST(FrameLoopRateTest, RateRule) {
    struct Case {
        Mode mode;
        int64_t fps;
        bool idle;
        bool mirror;
        bool preview;
        std::optional<int64_t> paneMax;
        int64_t rate;
    };
    const Case cases[] = {
        {Mode::drive, 30, false, false, false, std::nullopt, 30},
        {Mode::drive, 12, false, false, false, std::nullopt, 12},
        {Mode::drive, 60, false, false, false, std::nullopt, 30},
        {Mode::drive, 0, false, false, false, std::nullopt, 1},
        {Mode::drive, -5, false, false, false, std::nullopt, 1},
        {Mode::planOnly, 30, false, false, false, std::nullopt, 15},
        {Mode::phoneOnly, 30, false, false, false, std::nullopt, 30},
        {Mode::previewOnly, 30, false, false, false, std::nullopt, 15},
        // Idle caps at 10 unless the mirror or the preview is wanted.
        {Mode::drive, 30, true, false, false, std::nullopt, 10},
        {Mode::drive, 30, true, true, false, std::nullopt, 30},
        {Mode::drive, 30, true, false, true, std::nullopt, 30},
        {Mode::planOnly, 8, true, false, false, std::nullopt, 8},
        {Mode::phoneOnly, 30, true, false, false, 5, 10},
        // previewOnly with demand follows the preview, else the pane maximum.
        {Mode::previewOnly, 30, false, false, true, 5, 30},
        {Mode::previewOnly, 1, true, true, true, 5, 30},
        {Mode::previewOnly, 30, false, true, false, 5, 5},
        {Mode::previewOnly, 30, false, true, false, std::nullopt, 30},
        {Mode::previewOnly, 30, true, true, false, 50, 30},
        {Mode::previewOnly, 30, false, true, false, 0, 1},
        // The pane maximum does not touch the other modes.
        {Mode::drive, 30, false, true, false, 5, 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameLoopRate::pick(c.mode, c.fps, c.idle, c.mirror, c.preview, c.paneMax), c.rate)
            << toString(c.mode) << " fps " << c.fps << " idle " << c.idle << " mirror " << c.mirror << " preview "
            << c.preview;
    }
    EXPECT_EQ(FrameLoopRate::clampPaneMax(50), 30);
    EXPECT_EQ(FrameLoopRate::clampPaneMax(-1), 1);
}

TEST(FrameLoopHoldProgressTest, ApprovalKeyState) {
    using Feedback = std::optional<std::pair<ApprovalFeedback, double>>;
    struct Case {
        double t;
        std::optional<ApprovalKeyState> scene;
        Feedback feedback;
        std::optional<double> holdStart;
        std::optional<ApprovalKeyState> expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {100, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {100, std::nullopt, std::nullopt, 99.7, ApprovalKeyState(0.5, std::nullopt)},
        {100, std::nullopt, std::nullopt, 99.1, ApprovalKeyState(1, std::nullopt)},
        {100, std::nullopt, std::nullopt, 100.5, ApprovalKeyState(0, std::nullopt)},
        {100, std::nullopt, std::nullopt, nan, ApprovalKeyState(0, std::nullopt)},
        // Feedback shows until and including its time.
        {100, std::nullopt, Feedback({ApprovalFeedback::sent, 100}), std::nullopt,
         ApprovalKeyState(0, ApprovalFeedback::sent)},
        {100, std::nullopt, Feedback({ApprovalFeedback::sent, 99.9}), std::nullopt, std::nullopt},
        {100, std::nullopt, Feedback({ApprovalFeedback::allowed, 99}), 99.7, ApprovalKeyState(0.5, std::nullopt)},
        {100, std::nullopt, Feedback({ApprovalFeedback::denied, 101}), 99.7,
         ApprovalKeyState(0.5, ApprovalFeedback::denied)},
        // A scene's state wins over everything.
        {100, ApprovalKeyState(0.2, std::nullopt), Feedback({ApprovalFeedback::denied, 101}), 99.1,
         ApprovalKeyState(0.2, std::nullopt)},
    };
    for (const auto& c : cases) {
        auto state = FrameLoopHoldProgress::approvalKeyState(c.t, c.scene, c.feedback, c.holdStart);
        ASSERT_EQ(state.has_value(), c.expected.has_value());
        if (!state) continue;
        EXPECT_NEAR(state->holdProgress, c.expected->holdProgress, 1e-9);
        EXPECT_EQ(state->feedback, c.expected->feedback);
    }
}

TEST(FrameLoopHoldProgressTest, SendHoldIsUnclamped) {
    QuestionViewState view;
    view.uid = "u";
    QuestionViewState scene = view;
    scene.uid = "scene";
    QuestionViewState answered = view;
    answered.feedback = QuestionSendMode::sent;
    struct Case {
        std::optional<QuestionViewState> scene;
        std::optional<QuestionViewState> view;
        std::optional<double> holdStart;
        std::optional<std::string> uid;
        double sendHold;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 99.1, std::nullopt, 0},
        {std::nullopt, view, std::nullopt, "u", 0},
        {std::nullopt, view, 99.1, "u", 1.5},
        {std::nullopt, view, 99.7, "u", 0.5},
        {scene, view, 99.7, "scene", 0.5},
        {std::nullopt, answered, 99.1, "u", 0},
    };
    for (const auto& c : cases) {
        auto shown = FrameLoopHoldProgress::questionView(100, c.scene, c.view, c.holdStart);
        ASSERT_EQ(shown.has_value(), c.uid.has_value());
        if (!shown) continue;
        EXPECT_EQ(shown->uid, *c.uid);
        EXPECT_NEAR(shown->sendHold, c.sendHold, 1e-9);
    }
}

TEST(FrameLoopHoldProgressTest, SameQuestion) {
    QuestionViewState a;
    a.uid = "u";
    a.index = 1;
    a.shownAt = Date{5};
    auto picked = a;
    picked.picks = {{1}};
    picked.sendHold = 0.4;
    auto other = a;
    other.index = 0;
    auto later = a;
    later.shownAt = Date{6};
    auto withFeedback = a;
    withFeedback.feedback = QuestionSendMode::sent;
    EXPECT_TRUE(FrameLoopHoldProgress::sameQuestion(a, picked));
    EXPECT_FALSE(FrameLoopHoldProgress::sameQuestion(a, other));
    EXPECT_FALSE(FrameLoopHoldProgress::sameQuestion(a, later));
    EXPECT_FALSE(FrameLoopHoldProgress::sameQuestion(a, withFeedback));
    EXPECT_FALSE(FrameLoopHoldProgress::sameQuestion(withFeedback, withFeedback));
    EXPECT_FALSE(FrameLoopHoldProgress::sameQuestion(std::nullopt, a));
    EXPECT_FALSE(FrameLoopHoldProgress::sameQuestion(std::nullopt, std::nullopt));
}

TEST(FrameLoopTuningTest, EveryFieldCounts) {
    FrameLoopTuning a;
    auto b = a;
    EXPECT_EQ(a, b);
    b.popoverProviderIconPNGs[AgentKind::codex] = {1, 2, 3};
    EXPECT_NE(a, b);
    auto c = a;
    c.agentPalettes = std::unordered_map<AgentKind, AdapterPaletteSpec>{};
    EXPECT_NE(a, c);
}

KeyImage image(int64_t key, int64_t hash) { return KeyImage{key, {0xFF, 0xD8}, hash}; }

TEST(FrameLoopFramesTest, CompleteFramesAndKeypadMatches) {
    std::vector<KeyImage> nine;
    for (int64_t k = 0; k < 9; ++k) nine.push_back(image(k, 100 + k));
    EXPECT_TRUE(FrameLoopFrames::isComplete(nine));
    auto eight = nine;
    eight.pop_back();
    EXPECT_FALSE(FrameLoopFrames::isComplete(eight));
    auto extra = nine;
    extra.push_back(image(9, 1));
    EXPECT_FALSE(FrameLoopFrames::isComplete(extra));

    std::vector<std::optional<int64_t>> shown;
    for (int64_t k = 0; k < 9; ++k) shown.push_back(100 + k);
    EXPECT_TRUE(FrameLoopFrames::matchesKeypad(nine, shown));
    EXPECT_TRUE(FrameLoopFrames::allNinePresent(shown));
    EXPECT_FALSE(FrameLoopFrames::matchesKeypad(nine, std::nullopt));
    auto missing = shown;
    missing[4].reset();
    EXPECT_FALSE(FrameLoopFrames::matchesKeypad(nine, missing));
    EXPECT_TRUE(FrameLoopFrames::matchesKeypad({image(3, 103)}, missing));
    EXPECT_FALSE(FrameLoopFrames::allNinePresent(missing));
    auto stale = shown;
    stale[6] = 1;
    EXPECT_FALSE(FrameLoopFrames::matchesKeypad(nine, stale));
    EXPECT_FALSE(FrameLoopFrames::matchesKeypad({image(9, 1)}, shown));

    auto deny = FrameLoopFrames::denyKeyImages({image(6, 1), image(2, 2), image(6, 3)});
    ASSERT_EQ(deny.size(), 2u);
    EXPECT_EQ(deny[0].contentHash, 1);
    EXPECT_EQ(deny[1].contentHash, 3);
}

PadPlan focusPlan(const SessionSnapshot& s, std::vector<std::pair<int64_t, FocusPart>> parts) {
    std::vector<KeyContent> keys(9, KeyContent::empty());
    for (auto& [key, part] : parts) keys[static_cast<size_t>(key)] = KeyContent::focus(s, part);
    return PadPlan(PadLayout(keys, PadMode::focus(s.uid())), 0, 1);
}

TEST(PadStateProjectorHelpersTest, HoldTargetTakesTheFirstMatchingKey) {
    auto s = session("s", 0);
    const auto allow = FocusPart::approveAllow({});
    const auto allowSent = FocusPart::approveAllow({0, ApprovalFeedback::sent});
    const auto send = FocusPart::questionSend({QuestionSendMode::send, 0, true, ""});
    const auto next = FocusPart::questionSend({QuestionSendMode::next, 0, true, ""});
    struct Case {
        PadPlan plan;
        std::optional<double> allowStart;
        std::optional<double> sendStart;
        std::optional<std::pair<int64_t, double>> target;
    };
    const Case cases[] = {
        {focusPlan(s, {{8, allow}}), 5.0, std::nullopt, std::pair<int64_t, double>{8, 5.0}},
        {focusPlan(s, {{8, allow}}), std::nullopt, 6.0, std::nullopt},
        {focusPlan(s, {{8, allowSent}}), 5.0, 6.0, std::nullopt},
        {focusPlan(s, {{2, send}, {8, allow}}), 5.0, 6.0, std::pair<int64_t, double>{2, 6.0}},
        {focusPlan(s, {{2, next}, {8, allow}}), 5.0, 6.0, std::pair<int64_t, double>{8, 5.0}},
        {focusPlan(s, {}), 5.0, 6.0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadStateProjector::holdTarget(c.plan, c.allowStart, c.sendStart), c.target);
}

TEST(PadStateProjectorHelpersTest, ShownSessionsAndIdentityPlan) {
    auto a = session("a", 0);
    auto b = session("b", 1);
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[0] = KeyContent::session(a);
    keys[1] = KeyContent::focus(b, FocusPart::orb());
    keys[2] = KeyContent::session(a);
    keys[6] = KeyContent::focus(b, FocusPart::approveDeny({0.4, ApprovalFeedback::denied}));
    keys[7] = KeyContent::focus(b, FocusPart::questionSend({QuestionSendMode::send, 0.8, true, "x"}));
    keys[8] = KeyContent::focus(b, FocusPart::approveAllow({0.9, std::nullopt}));
    PadPlan plan(PadLayout(keys, PadMode::grid()), 0, 1);
    auto shown = PadStateProjector::shownSessions(plan);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "a");
    EXPECT_EQ(shown[1].id, "b");

    auto identity = PadStateProjector::identityPlan(plan);
    EXPECT_EQ(identity.layout.keys[6], KeyContent::focus(b, FocusPart::approveDeny({0, ApprovalFeedback::denied})));
    EXPECT_EQ(identity.layout.keys[7],
              KeyContent::focus(b, FocusPart::questionSend({QuestionSendMode::send, 0, true, "x"})));
    EXPECT_EQ(identity.layout.keys[8], KeyContent::focus(b, FocusPart::approveAllow({0, std::nullopt})));
    EXPECT_EQ(identity.layout.keys[1], keys[1]);
}

TEST(PadStateProjectorHelpersTest, ComposerIdentityReadsWhatIsThere) {
    EXPECT_FALSE(PadStateProjector::ComposerIdentity::make(std::nullopt));
    JSONValue::Object state{{"enabled", JSONValue(true)}, {"turn", JSONValue("t1")}, {"stateHash", JSONValue(3)}};
    auto identity = PadStateProjector::ComposerIdentity::make(state);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->enabled);
    EXPECT_EQ(identity->turn, "t1");
    EXPECT_EQ(identity->stateHash, "");
    EXPECT_EQ(identity->computerID, "");
    EXPECT_EQ(PadStateProjector::ComposerIdentity::make(JSONValue::Object{{"enabled", JSONValue("yes")}}),
              PadStateProjector::ComposerIdentity{});
}

}  // namespace
}  // namespace vazadar::testing
