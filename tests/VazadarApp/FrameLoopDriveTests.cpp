#include <gtest/gtest.h>

#include <set>

#include "tests/VazadarApp/FrameLoopRig.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoop::Mode;
using JPEGs = std::array<std::optional<std::vector<uint8_t>>, 9>;

std::set<int> changedKeys(const JPEGs& before, const JPEGs& after) {
    std::set<int> keys;
    for (int k = 0; k < 9; ++k)
        if (before[static_cast<size_t>(k)] != after[static_cast<size_t>(k)]) keys.insert(k);
    return keys;
}

// The keypad shows every key the loop last recorded.
bool keypadShowsLoop(FrameLoopRig& rig) {
    return rig.sim->sim->waitUntil(
        [&] {
            auto recorded = FrameLoopTestAccess::lastJPEG(*rig.loop);
            auto shown = rig.shown();
            for (size_t k = 0; k < 9; ++k)
                if (!recorded[k] || *recorded[k] != shown[k]) return false;
            return true;
        },
        20);
}

TEST(FrameLoopDriveTest, SessionsFollowOnTheKeypadAndOnlyChangedKeysAreSentAgain) {
    FrameLoopRig rig;
    ASSERT_TRUE(rig.sim->startAndSeize());
    auto sessions = idleSessions(3);
    rig.setSessions(sessions);
    rig.start(Mode::drive);
    rig.step();
    auto counts = rig.loop->workCounts();
    EXPECT_EQ(counts.submissions, 1u);
    EXPECT_EQ(counts.rejectedSubmissions, 0u);
    ASSERT_TRUE(keypadShowsLoop(rig));
    // Three session keys and the hub on key 8.
    auto layout = FrameLoopTestAccess::capture(*rig.loop).layout;
    ASSERT_TRUE(layout);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(layout->keys[static_cast<size_t>(k)].is<KeyContent::Session>());
    EXPECT_TRUE(layout->keys[8].is<KeyContent::Hub>());
    const auto sessionFrames = rig.sim->sim->imagesReceived();

    // Nothing changed: nothing is encoded or sent.
    rig.step();
    EXPECT_EQ(rig.loop->workCounts().submissions, 1u);

    // One session starts waiting: its key (and the hub's count) is encoded and sent again.
    const auto before = FrameLoopTestAccess::lastJPEG(*rig.loop);
    sessions[1].activity = SessionActivity::waitingPermission;
    rig.setSessions(sessions);
    rig.step();
    const auto after = FrameLoopTestAccess::lastJPEG(*rig.loop);
    const auto changed = changedKeys(before, after);
    EXPECT_TRUE(changed.contains(1));
    EXPECT_FALSE(changed.contains(0));
    EXPECT_FALSE(changed.contains(2));
    for (int k = 3; k < 8; ++k) EXPECT_FALSE(changed.contains(k)) << k;
    EXPECT_EQ(rig.loop->workCounts().submissions, 2u);
    ASSERT_TRUE(keypadShowsLoop(rig));
    EXPECT_EQ(rig.sim->sim->imagesReceived() - sessionFrames, changed.size());

    // The keypad answers busy: the key still reaches it.
    rig.sim->sim->answerBusy(1);
    sessions[2].activity = SessionActivity::thinking;
    rig.setSessions(sessions);
    rig.step();
    EXPECT_TRUE(changedKeys(after, FrameLoopTestAccess::lastJPEG(*rig.loop)).contains(2));
    ASSERT_TRUE(keypadShowsLoop(rig));
}

TEST(FrameLoopDriveTest, RefusedSubmissionsAreRenderedAgainAndNeverRecorded) {
    FrameLoopRig rig;  // the keypad is not seized yet: the device answers not ready
    rig.setSessions(idleSessions(2));
    rig.start(Mode::drive);
    rig.step(3);
    auto counts = rig.loop->workCounts();
    EXPECT_EQ(counts.submissions, 3u);
    EXPECT_EQ(counts.rejectedSubmissions, 3u);
    for (const auto& jpeg : FrameLoopTestAccess::lastJPEG(*rig.loop)) EXPECT_FALSE(jpeg);

    ASSERT_TRUE(rig.sim->startAndSeize());
    rig.step();
    counts = rig.loop->workCounts();
    EXPECT_EQ(counts.submissions, 4u);
    EXPECT_EQ(counts.rejectedSubmissions, 3u);
    ASSERT_TRUE(keypadShowsLoop(rig));
}

TEST(FrameLoopDriveTest, CaptureHoldsTheJPEGsOnlyWhileDriving) {
    FrameLoopRig rig;
    ASSERT_TRUE(rig.sim->startAndSeize());
    rig.setSessions(idleSessions(1));
    rig.start(Mode::drive);
    rig.step();
    auto driving = FrameLoopTestAccess::capture(*rig.loop);
    EXPECT_TRUE(driving.driving);
    for (const auto& jpeg : driving.jpegs) EXPECT_TRUE(jpeg);
    rig.start(Mode::planOnly);
    rig.step();
    auto planning = FrameLoopTestAccess::capture(*rig.loop);
    EXPECT_FALSE(planning.driving);
    for (const auto& jpeg : planning.jpegs) EXPECT_FALSE(jpeg);
    EXPECT_TRUE(planning.layout);
}

// A held question of one question with two options, in focus.
struct QuestionScene {
    SessionSnapshot session;
    QuestionViewState view;
};

QuestionScene questionScene(Date now) {
    QuestionScene scene;
    scene.session = session("q", 0, SessionActivity::waitingQuestion);
    PendingQuestionInfo info;
    info.requestID = "req-1";
    info.digest = "digest-1";
    QuestionSpec spec;
    spec.text = "Which one?";
    spec.header = "Pick";
    spec.options = {QuestionOption{"Red", ""}, QuestionOption{"Blue", ""}};
    info.questions = {spec};
    info.requestedAt = now;
    scene.session.pendingQuestion = info;
    scene.view = QuestionViewState(scene.session.uid(), info, now);
    return scene;
}

TEST(FrameLoopPresentationTest, AQuestionCountsAsShownOnlyOnceTheKeypadReportsItsFrame) {
    struct Case {
        const char* name;
        bool dropAcks;
    };
    const Case cases[] = {{"acknowledged", false}, {"acknowledgements dropped", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = test::simConfig();
        // Missed acknowledgements are noticed quickly; nothing here waits for one to arrive.
        if (c.dropAcks) config.ackTimeout = std::chrono::milliseconds(20);
        FrameLoopRig rig({}, config);
        ASSERT_TRUE(rig.sim->startAndSeize());
        auto scene = questionScene(rig.clock.now());
        rig.setSessions({scene.session});
        rig.loop->setPadMode(PadMode::focus(scene.session.uid()));
        rig.loop->setQuestionView(scene.view);
        if (c.dropAcks) rig.sim->sim->dropAcks(1000000);
        rig.start(Mode::drive);
        rig.step();
        EXPECT_TRUE(FrameLoopTestAccess::hasQuestionFrame(*rig.loop));
        EXPECT_FALSE(rig.loop->questionPickAllowedAt(scene.view));
        ASSERT_TRUE(rig.sim->sim->waitUntil([&] { return rig.sim->sim->imagesReceived() >= 1; }, defaultWaitLimit));

        if (c.dropAcks) {
            for (int i = 0; i < 5; ++i) {
                rig.step();
                EXPECT_FALSE(rig.loop->questionPickAllowedAt(scene.view));
            }
            // The saved frame is submitted again each tick instead of a new render.
            EXPECT_TRUE(FrameLoopTestAccess::hasQuestionFrame(*rig.loop));
            EXPECT_EQ(rig.loop->workCounts().rendererPasses, 1u);
            continue;
        }
        ASSERT_TRUE(rig.sim->sim->waitUntil([&] { return rig.sim->sim->commits() >= 1; }, defaultWaitLimit));
        ASSERT_TRUE(waitFor([&] {
            auto hashes = rig.sim->device->presentedHashes();
            return hashes && hashes->size() == 9 && (*hashes)[8];
        }));
        rig.clock.advance(1);
        const Date confirmedAt = rig.clock.now();
        rig.step();
        auto allowed = rig.loop->questionPickAllowedAt(scene.view);
        ASSERT_TRUE(allowed);
        EXPECT_DOUBLE_EQ(allowed->secondsSinceReferenceDate, confirmedAt.secondsSinceReferenceDate + 0.3);
        EXPECT_FALSE(FrameLoopTestAccess::hasQuestionFrame(*rig.loop));

        // A view of another question is not confirmed by this one.
        auto other = scene.view;
        other.shownAt = other.shownAt.addingTimeInterval(1);
        EXPECT_FALSE(rig.loop->questionPickAllowedAt(other));
        // Hidden text drops the confirmation.
        FrameLoop::Tuning hidden;
        hidden.textHidden = true;
        rig.loop->setTuning(hidden);
        EXPECT_FALSE(rig.loop->questionPickAllowedAt(scene.view));
        rig.loop->setTuning(FrameLoop::Tuning{});
        EXPECT_FALSE(rig.loop->questionPickAllowedAt(scene.view));
    }
}

TEST(FrameLoopPresentationTest, AnsweredQuestionsAndHiddenTextAreNeverTheShownQuestion) {
    struct Case {
        const char* name;
        bool feedback;
        bool textHidden;
    };
    const Case cases[] = {{"answered", true, false}, {"text hidden", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoopRig rig;
        ASSERT_TRUE(rig.sim->startAndSeize());
        auto scene = questionScene(rig.clock.now());
        if (c.feedback) scene.view.finish(QuestionSendMode::sent);
        rig.setSessions({scene.session});
        FrameLoop::Tuning tuning;
        tuning.textHidden = c.textHidden;
        rig.loop->setTuning(tuning);
        rig.loop->setPadMode(PadMode::focus(scene.session.uid()));
        rig.loop->setQuestionView(scene.view);
        rig.start(Mode::drive);
        rig.step();
        EXPECT_FALSE(FrameLoopTestAccess::hasQuestionFrame(*rig.loop));
        ASSERT_TRUE(keypadShowsLoop(rig));
        rig.step();
        EXPECT_FALSE(rig.loop->questionPickAllowedAt(scene.view));
    }
}

TEST(FrameLoopPresentationTest, ANewContinuityPeriodNeedsANewConfirmation) {
    FrameLoopRig rig;
    ASSERT_TRUE(rig.sim->startAndSeize());
    auto scene = questionScene(rig.clock.now());
    rig.setSessions({scene.session});
    rig.loop->setPadMode(PadMode::focus(scene.session.uid()));
    rig.loop->setQuestionView(scene.view);
    rig.start(Mode::drive);
    auto confirm = [&] {
        return waitFor([&] {
            rig.step();
            return rig.loop->questionPickAllowedAt(scene.view).has_value();
        });
    };
    ASSERT_TRUE(confirm());
    rig.sim->device->writer()->redrawAll();
    EXPECT_FALSE(rig.loop->questionPickAllowedAt(scene.view));
    ASSERT_TRUE(confirm());
}

TEST(FrameLoopPresentationTest, ANativeDenyKeyCountsAsShownOnceItsFrameIsReported) {
    FrameLoopRig rig;
    ASSERT_TRUE(rig.sim->startAndSeize());
    auto codex = session("thread-1", 0, SessionActivity::waitingPermission, "local", AgentKind::codex);
    PendingApprovalInfo approval;
    approval.requestID = "r-1";
    approval.toolName = "Bash";
    approval.commandSummary = "rm -rf build";
    approval.desktopTarget = CodexDesktopApprovalTarget{"thread-1", "host", "r-1"};
    approval.availableDecisions = std::vector<std::string>{"accept", "decline"};
    codex.pendingApproval = approval;
    rig.setSessions({codex});
    FrameLoop::Tuning tuning;
    tuning.keypadAnswerAgents = {AgentKind::codex};
    rig.loop->setTuning(tuning);
    rig.loop->setPadMode(PadMode::focus(codex.uid()));
    rig.start(Mode::drive);
    rig.step();
    ASSERT_TRUE(FrameLoopTestAccess::hasNativeDenyCandidate(*rig.loop));
    auto saved = FrameLoopTestAccess::nativeDenyFrame(*rig.loop);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 9u);
    EXPECT_FALSE(rig.loop->presentedNativeDeny());

    ASSERT_TRUE(waitFor([&] {
        rig.step();
        return rig.loop->presentedNativeDeny().has_value();
    }));
    auto presented = rig.loop->presentedNativeDeny();
    EXPECT_EQ(presented->first, codex.uid());
    EXPECT_EQ(presented->second, approval);
    EXPECT_FALSE(FrameLoopTestAccess::nativeDenyFrame(*rig.loop));

    // A deny key whose picture changes keeps counting as shown once the keypad shows the
    // new picture, since each new picture was accepted while the record existed.
    const auto before = FrameLoopTestAccess::lastJPEG(*rig.loop)[6];
    rig.loop->setAllowHold(true);
    rig.clock.advance(0.3);
    rig.step();
    const auto after = FrameLoopTestAccess::lastJPEG(*rig.loop)[6];
    EXPECT_NE(before, after);
    ASSERT_TRUE(keypadShowsLoop(rig));
    rig.step();
    EXPECT_TRUE(rig.loop->presentedNativeDeny());

    // An overlay drops the record.
    rig.loop->setOverlay(PadLayout::empty(), 0.5);
    EXPECT_FALSE(rig.loop->presentedNativeDeny());
}

TEST(FrameLoopPresentationTest, NoCandidateWithoutANativeTargetOrForAnotherAgent) {
    struct Case {
        const char* name;
        AgentKind agent;
        bool desktopTarget;
    };
    const Case cases[] = {{"codex without a native target", AgentKind::codex, false},
                          {"claude code with a target", AgentKind::claudeCode, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoopRig rig;
        auto s = session("t", 0, SessionActivity::waitingPermission, "local", c.agent);
        PendingApprovalInfo approval;
        approval.requestID = "r-1";
        approval.availableDecisions = std::vector<std::string>{"accept", "decline"};
        if (c.desktopTarget) approval.desktopTarget = CodexDesktopApprovalTarget{"t", "h", "r-1"};
        s.pendingApproval = approval;
        rig.setSessions({s});
        FrameLoop::Tuning tuning;
        tuning.keypadAnswerAgents = {c.agent};
        rig.loop->setTuning(tuning);
        rig.loop->setPadMode(PadMode::focus(s.uid()));
        rig.start(Mode::drive);
        rig.step();
        auto layout = FrameLoopTestAccess::capture(*rig.loop).layout;
        ASSERT_TRUE(layout);
        EXPECT_TRUE(layout->keys[6].as<KeyContent::Focus>() &&
                    layout->keys[6].as<KeyContent::Focus>()->part.is<FocusPart::ApproveDeny>());
        EXPECT_FALSE(FrameLoopTestAccess::hasNativeDenyCandidate(*rig.loop));
    }
}

TEST(FrameLoopPreviewTest, CompositeIsDeliveredOnlyAfterAKeyChanged) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(2));
    rig.loop->setPreviewWanted(true);
    rig.start(Mode::previewOnly);
    rig.step();
    ASSERT_EQ(rig.recorder.previewCount(), 1u);
    {
        std::lock_guard guard(rig.recorder.lock);
        ASSERT_EQ(rig.recorder.layoutPreviews.size(), 1u);
        auto composite = rig.recorder.previews[0];
        EXPECT_EQ(composite->width(), 434);
        // Keys without a picture get the missing-key fill; the gaps stay black.
        EXPECT_EQ(composite->pixel(130, 10), (std::array<uint8_t, 3>{0, 0, 0}));
    }
    rig.step();
    EXPECT_EQ(rig.recorder.previewCount(), 1u);
    auto sessions = idleSessions(2);
    sessions[0].activity = SessionActivity::error;
    rig.setSessions(sessions);
    rig.step();
    EXPECT_EQ(rig.recorder.previewCount(), 2u);
}

TEST(FrameLoopPreviewTest, PlanOnlyRendersNothingWithoutPaneDemand) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(2));
    rig.loop->setSessionKeyFramesWanted(true);
    rig.start(Mode::planOnly);
    rig.step(2);
    EXPECT_EQ(rig.loop->workCounts().rendererPasses, 0u);
    std::lock_guard guard(rig.recorder.lock);
    ASSERT_EQ(rig.recorder.keyFrames.size(), 2u);
    EXPECT_TRUE(rig.recorder.keyFrames[1].images.empty());
    EXPECT_FALSE(rig.recorder.keyFrames[1].driving);
}

}  // namespace
}  // namespace vazadar::testing
