#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopRate.hpp"
#include "Vazadar/VazadarApp/FrameLoop/InertPopoverPreviewRenderer.hpp"
#include "tests/VazadarApp/FrameLoopRig.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoop::Mode;

TEST(FrameLoopConstructionTest, NewLoopIsOffOnPageZeroOfOne) {
    FrameLoopRig rig;
    EXPECT_EQ(rig.loop->plan(), (FrameLoop::PlanInfo{0, 1, PadMode::grid()}));
    EXPECT_EQ(rig.loop->metrics(), FrameLoop::Metrics{});
    EXPECT_FALSE(rig.loop->metrics().renderP50);
    EXPECT_EQ(FrameLoopTestAccess::loopMode(*rig.loop), Mode::off);
    EXPECT_FALSE(rig.clock.running());
    EXPECT_TRUE(rig.renderer->legacyHubLayout());
    auto capture = FrameLoopTestAccess::capture(*rig.loop);
    EXPECT_FALSE(capture.driving);
    EXPECT_FALSE(capture.layout);
}

TEST(FrameLoopSchedulingTest, IntervalFollowsModeFpsAndIdle) {
    struct Case {
        Mode mode;
        int64_t fps;
        bool idle;
        double interval;
    };
    const Case cases[] = {
        {Mode::drive, 30, false, 1.0 / 30}, {Mode::drive, 12, false, 1.0 / 12}, {Mode::planOnly, 30, false, 1.0 / 15},
        {Mode::drive, 0, false, 1.0},       {Mode::drive, 30, true, 1.0 / 10},  {Mode::planOnly, 8, true, 1.0 / 8},
        {Mode::phoneOnly, 30, false, 1.0 / 30},
    };
    for (const auto& c : cases) {
        FrameLoopRig rig;
        FrameLoop::Tuning tuning;
        tuning.fps = c.fps;
        rig.loop->setTuning(tuning);
        FrameLoopTestAccess::setIdle(*rig.loop, c.idle);
        rig.start(c.mode);
        EXPECT_DOUBLE_EQ(rig.clock.interval(), c.interval) << toString(c.mode) << " " << c.fps;
        EXPECT_DOUBLE_EQ(FrameLoopTestAccess::interval(*rig.loop), c.interval);
        EXPECT_EQ(rig.loop->metrics().effectiveFPS, static_cast<int64_t>(std::lround(1 / c.interval)));
    }
}

TEST(FrameLoopSchedulingTest, PaneMaximumAndPreviewInPreviewOnly) {
    FrameLoopRig rig;
    rig.loop->setPaneDemand(true);
    rig.loop->setPaneMaxFPS(5);
    rig.start(Mode::previewOnly);
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 1.0 / 5);
    rig.loop->setPaneMaxFPS(50);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->metrics().effectiveFPS, 30);
    rig.loop->setPaneMaxFPS(5);
    rig.loop->setPreviewWanted(true);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->metrics().effectiveFPS, 30);
}

TEST(FrameLoopSchedulingTest, EqualPaneMaximumOrSameModeKeepsTheTimer) {
    FrameLoopRig rig;
    rig.start(Mode::drive);
    const int starts = rig.clock.starts();
    rig.loop->setMode(Mode::drive);
    rig.loop->setPaneMaxFPS(std::nullopt);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.clock.starts(), starts);
    rig.loop->setPaneMaxFPS(12);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.clock.starts(), starts + 1);
    rig.loop->setPaneMaxFPS(12);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.clock.starts(), starts + 1);
    // An unforced reschedule to the same interval keeps the running timer; a forced one restarts it.
    FrameLoopTestAccess::reschedule(*rig.loop, false);
    EXPECT_EQ(rig.clock.starts(), starts + 1);
    FrameLoopTestAccess::reschedule(*rig.loop, true);
    EXPECT_EQ(rig.clock.starts(), starts + 2);
    // Idle moves the rate, and so the interval, past the keep.
    FrameLoopTestAccess::setIdle(*rig.loop, true);
    FrameLoopTestAccess::reschedule(*rig.loop, false);
    EXPECT_EQ(rig.clock.starts(), starts + 3);
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 0.1);
}

TEST(FrameLoopSchedulingTest, SuspendAndResume) {
    FrameLoopRig rig;
    rig.start(Mode::planOnly);
    rig.loop->resume();  // without a suspend: nothing
    FrameLoopTestAccess::sync(*rig.loop);
    const int starts = rig.clock.starts();
    EXPECT_EQ(rig.clock.starts(), starts);
    rig.loop->suspend();
    rig.loop->suspend();
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_TRUE(FrameLoopTestAccess::suspended(*rig.loop));
    EXPECT_FALSE(rig.clock.running());
    EXPECT_DOUBLE_EQ(FrameLoopTestAccess::interval(*rig.loop), 0);
    rig.loop->tickNow();  // dropped while suspended
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, 0u);
    rig.loop->resume();
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_FALSE(FrameLoopTestAccess::suspended(*rig.loop));
    EXPECT_TRUE(rig.clock.running());
    EXPECT_EQ(rig.clock.starts(), starts + 1);
}

TEST(FrameLoopSchedulingTest, StopEndsTheTimer) {
    FrameLoopRig rig;
    rig.start(Mode::drive);
    EXPECT_TRUE(rig.clock.running());
    rig.loop->stop();
    EXPECT_FALSE(rig.clock.running());
    EXPECT_EQ(FrameLoopTestAccess::loopMode(*rig.loop), Mode::off);
    rig.loop->tickNow();
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, 0u);
}

TEST(FrameLoopSchedulingTest, UnchangedKeysDropToTheStillRateUntilInputOrAChange) {
    FrameLoopRig rig;
    ASSERT_TRUE(rig.sim->startAndSeize());
    rig.start(Mode::drive);  // an empty page: nothing on it moves
    const auto still = [&] {
        for (int i = 0; i < 4; ++i) {
            rig.step();
            rig.clock.advance(0.5);
        }
        rig.step();
    };
    still();
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 1.0 / FrameLoopRate::still);
    EXPECT_EQ(rig.loop->metrics().effectiveFPS, FrameLoopRate::still);
    const auto shown = FrameLoopTestAccess::lastJPEG(*rig.loop);

    // Input brings the full rate back before the next tick.
    rig.loop->setPage(0);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 1.0 / 30);
    still();
    ASSERT_DOUBLE_EQ(rig.clock.interval(), 1.0 / FrameLoopRate::still);
    EXPECT_EQ(FrameLoopTestAccess::lastJPEG(*rig.loop), shown);

    // So does a frame that changes a key.
    rig.setSessions(idleSessions(1));
    rig.step();
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 1.0 / 30);
    EXPECT_NE(FrameLoopTestAccess::lastJPEG(*rig.loop), shown);

    // Held keys and phones want every frame.
    rig.setSessions({});
    rig.loop->setAllowHold(true);
    still();
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 1.0 / 30);
    rig.loop->setAllowHold(false);
    rig.loop->setPhoneWanted(true);
    still();
    EXPECT_DOUBLE_EQ(rig.clock.interval(), 1.0 / 30);
}

TEST(FrameLoopSchedulingTest, PopoverRendererIsVisibleOnlyWithMirrorDemandAndARunningMode) {
    FrameLoop::Workers workers;
    auto popover = std::make_unique<InertPopoverPreviewRenderer>(nullptr, 2);
    auto* renderer = popover.get();
    workers.popoverRenderer = std::move(popover);
    FrameLoopRig rig(std::move(workers));
    rig.start(Mode::planOnly);
    EXPECT_FALSE(renderer->visible());
    rig.loop->setPaneDemand(true);
    EXPECT_TRUE(renderer->visible());
    rig.loop->setMode(Mode::off);
    EXPECT_FALSE(renderer->visible());
    rig.loop->setMode(Mode::drive);
    EXPECT_TRUE(renderer->visible());
    rig.loop->stop();
    EXPECT_FALSE(renderer->visible());
}

TEST(FrameLoopNavigationTest, NegativePageIsZeroAndStillCountsAsNavigation) {
    FrameLoopRig rig;
    const auto revision = FrameLoopTestAccess::navigationRevision(*rig.loop);
    rig.loop->setPage(-3);
    EXPECT_EQ(FrameLoopTestAccess::requestedPage(*rig.loop), 0);
    EXPECT_EQ(FrameLoopTestAccess::navigationRevision(*rig.loop), revision + 1);
}

TEST(FrameLoopNavigationTest, APlanOvertakenByNavigationIsDroppedWhole) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(20));  // three grid pages
    rig.start(Mode::planOnly);
    rig.step();
    ASSERT_EQ(rig.recorder.layoutCount(), 1u);
    ASSERT_EQ(rig.loop->plan().pageCount, 3);

    // The demo clock is asked while the tick plans, after it took its snapshot.
    std::atomic<bool> navigated = false;
    rig.loop->setDemoClock([&](double) -> std::optional<DemoLoopClock> {
        if (!navigated.exchange(true)) rig.loop->setPage(2);
        return std::nullopt;
    });
    rig.loop->setPage(1);
    rig.step();
    EXPECT_TRUE(navigated);
    EXPECT_EQ(rig.recorder.layoutCount(), 1u);
    EXPECT_EQ(rig.recorder.planCount(), 1u);
    EXPECT_EQ(rig.loop->plan().page, 0);
    EXPECT_EQ(FrameLoopTestAccess::requestedPage(*rig.loop), 2);

    rig.step();
    EXPECT_EQ(rig.loop->plan().page, 2);
    EXPECT_EQ(rig.recorder.layoutCount(), 2u);
    rig.step();
    EXPECT_EQ(rig.recorder.layoutCount(), 2u);  // the same plan is published once
}

TEST(FrameLoopNavigationTest, OverlayReplacesThePlanUntilItExpires) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(3));
    rig.start(Mode::planOnly);
    rig.step();
    const size_t plans = rig.recorder.planCount();
    PadLayout overlay(std::vector<KeyContent>(9, KeyContent::notice(Notice{"Hello", std::nullopt, Notice::Tone::neutral})),
                      PadMode::grid());
    rig.loop->setOverlay(overlay, 1.0);
    rig.loop->setPage(1);
    rig.step();
    EXPECT_EQ(rig.recorder.planCount(), plans);
    EXPECT_EQ(FrameLoopTestAccess::capture(*rig.loop).layout, overlay);
    rig.clock.advance(1.5);
    rig.step();
    EXPECT_NE(FrameLoopTestAccess::capture(*rig.loop).layout, overlay);
}

TEST(FrameLoopIdleTest, KeysDimAfterTheIdleMinutesUnlessASessionIsBusy) {
    struct Case {
        int64_t idleMinutes;
        SessionActivity activity;
        double after;
        bool idle;
    };
    const Case cases[] = {
        {10, SessionActivity::idle, 599, false},     {10, SessionActivity::idle, 601, true},
        {10, SessionActivity::done, 601, true},      {10, SessionActivity::thinking, 6000, false},
        {0, SessionActivity::idle, 60000, false},    {1, SessionActivity::offline, 61, true},
    };
    for (const auto& c : cases) {
        FrameLoopRig rig;
        FrameLoop::Tuning tuning;
        tuning.idleDimMinutes = c.idleMinutes;
        tuning.orbBrightness = 0.8;
        rig.loop->setTuning(tuning);
        rig.setSessions({session("a", 0, c.activity)});
        rig.start(Mode::drive);
        rig.step();
        rig.clock.advance(c.after);
        rig.step();
        EXPECT_EQ(rig.loop->metrics().idle, c.idle) << c.after;
        EXPECT_DOUBLE_EQ(rig.renderer->appearance().brightness, c.idle ? 0.8 * 0.55 : 0.8);
        EXPECT_EQ(rig.loop->metrics().effectiveFPS, c.idle ? 10 : 30);
    }
}

TEST(FrameLoopIdleTest, SuspendDrawsOneTickAtSleepBrightness) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(1));
    rig.start(Mode::drive);
    rig.step();
    rig.clock.advance(601);
    rig.step();
    ASSERT_TRUE(rig.loop->metrics().idle);
    const auto ticks = rig.loop->workCounts().presentationTicks;
    rig.loop->suspend();
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, ticks + 1);
    EXPECT_DOUBLE_EQ(rig.renderer->appearance().brightness, 0.55 * 0.25);
}

}  // namespace
}  // namespace vazadar::testing
