#include <gtest/gtest.h>

#include <atomic>

#include "Vazadar/VazadarApp/FrameLoop/InertDetailTileWorker.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "tests/VazadarApp/FrameLoopRig.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoop::Mode;

TEST(FrameLoopPhoneFramesTest, SquareLayoutsAreExportedAndWideOnesLeftToTheDetailTileWorker) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(2));
    const auto small = *PadTileLayout::square(118);
    const auto wide = *PadTileLayout::rect(236, 118, 708, 118);
    rig.loop->setPhoneLayouts({PadTileLayout::standard, small, wide});
    rig.loop->setPhoneWanted(true);
    rig.start(Mode::phoneOnly);
    rig.step();

    std::lock_guard guard(rig.recorder.lock);
    ASSERT_EQ(rig.recorder.phoneFrames.size(), 2u);
    EXPECT_EQ(rig.loop->workCounts().squarePhonePasses, 2u);
    const auto layout = FrameLoopTestAccess::capture(*rig.loop).layout;
    ASSERT_TRUE(layout);
    for (const auto& frame : rig.recorder.phoneFrames) {
        EXPECT_NE(frame.layout, wide);
        EXPECT_EQ(frame.identity, padLayoutIdentity(*layout, std::nullopt));
        ASSERT_EQ(frame.tiles.size(), 9u);
        const int side = frame.layout ? 118 : 236;
        for (const auto& [key, jpeg] : frame.tiles) {
            auto decoded = decodeJPEG(jpeg);
            ASSERT_TRUE(decoded) << key;
            EXPECT_EQ(decoded->width, side);
        }
    }
    // The standard 236-pixel layout goes through the plain phone frame, the other square one
    // names its layout.
    const bool standardSeen = !rig.recorder.phoneFrames[0].layout || !rig.recorder.phoneFrames[1].layout;
    EXPECT_TRUE(standardSeen);
    const bool smallSeen = rig.recorder.phoneFrames[0].layout == small || rig.recorder.phoneFrames[1].layout == small;
    EXPECT_TRUE(smallSeen);
}

TEST(FrameLoopPhoneFramesTest, NoPhoneFramesWhilePhonesAreNotWanted) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(1));
    rig.loop->setPreviewWanted(true);
    rig.start(Mode::phoneOnly);
    rig.step();
    std::lock_guard guard(rig.recorder.lock);
    EXPECT_TRUE(rig.recorder.phoneFrames.empty());
    EXPECT_EQ(rig.loop->workCounts().squarePhonePasses, 0u);
}

TEST(FrameLoopPaneStateTest, PlanOnlyRendersWhenThePaneStateChangesOrAnImmediateIsRequested) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(2));
    rig.loop->setPaneStateOnly(true);
    rig.loop->setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::portrait, 2, 1});
    rig.start(Mode::planOnly);
    rig.step();
    auto counts = rig.loop->workCounts();
    EXPECT_EQ(counts.rendererPasses, 1u);
    EXPECT_EQ(counts.detailTileRequests, 1u);

    // An unchanged pane state renders nothing.
    rig.step(2);
    counts = rig.loop->workCounts();
    EXPECT_EQ(counts.rendererPasses, 1u);
    EXPECT_EQ(counts.detailTileRequests, 1u);

    // An immediate request renders once more and is then consumed.
    rig.loop->requestPaneImmediate(false);
    FrameLoopTestAccess::sync(*rig.loop);
    counts = rig.loop->workCounts();
    EXPECT_EQ(counts.rendererPasses, 2u);
    EXPECT_EQ(counts.detailTileRequests, 2u);
    rig.step();
    EXPECT_EQ(rig.loop->workCounts().rendererPasses, 2u);

    // A session change changes the pane state key.
    auto sessions = idleSessions(2);
    sessions[1].activity = SessionActivity::thinking;
    rig.setSessions(sessions);
    rig.step();
    EXPECT_EQ(rig.loop->workCounts().rendererPasses, 3u);
}

TEST(FrameLoopSettersTest, PopoverLayoutAndPhoneLayoutsReachTheDetailTileWorker) {
    FrameLoop::Workers workers;
    auto worker = std::make_unique<InertDetailTileWorker>();
    auto* tiles = worker.get();
    workers.detailTiles = std::move(worker);
    FrameLoopRig rig(std::move(workers));
    const auto generation = tiles->generation();
    rig.loop->setPopoverLayout(PopoverLayoutDescriptor{PopoverFormFactor::landscape, 2, 7});
    EXPECT_EQ(tiles->popoverLayout(), (PopoverLayoutDescriptor{PopoverFormFactor::landscape, 2, 7}));
    rig.loop->setPhoneLayouts({PadTileLayout::standard});
    rig.loop->setTypefaces(TypefacePreset::inter, std::nullopt);
    EXPECT_EQ(tiles->generation(), generation + 3);
}

TEST(FrameLoopSettersTest, TypefaceChangesSwitchTheRendererAndTickOnce) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(1));
    rig.start(Mode::planOnly);
    rig.loop->setTypefaces(TypefacePreset::inter, TypefacePreset::googleSansCode);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.renderer->keypadTypeface(), TypefacePreset::googleSansCode);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, 1u);
    // The same pair again changes nothing.
    rig.loop->setTypefaces(TypefacePreset::inter, TypefacePreset::googleSansCode);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, 1u);
    // Only the desktop typeface changes while nothing shows desktop tiles: no tick.
    rig.loop->setTypefaces(TypefacePreset::ibmPlexSans, TypefacePreset::googleSansCode);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, 1u);
    // With phones wanted it does tick.
    rig.loop->setPhoneWanted(true);
    rig.loop->setTypefaces(TypefacePreset::inter, TypefacePreset::googleSansCode);
    FrameLoopTestAccess::sync(*rig.loop);
    EXPECT_EQ(rig.loop->workCounts().presentationTicks, 2u);
    EXPECT_EQ(rig.renderer->keypadTypeface(), TypefacePreset::googleSansCode);
}

TEST(FrameLoopSettersTest, DemoClockIsAskedOncePerTickAndClearingItStampsInput) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(1));
    std::atomic<int> asked = 0;
    std::atomic<double> askedAt = 0;
    rig.loop->setDemoClock([&](double t) -> std::optional<DemoLoopClock> {
        ++asked;
        askedAt = t;
        return DemoLoopClock::make(DemoLoopProfile::hero60_v1, 1, 0);
    });
    rig.start(Mode::planOnly);
    rig.step();
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(askedAt, rig.clock.now().secondsSinceReferenceDate);

    // Far past the idle limit, clearing the clock counts as input: the next tick is not idle.
    rig.clock.advance(10000);
    rig.loop->setDemoClock(nullptr);
    rig.step();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(rig.loop->metrics().idle);
}

TEST(FrameLoopSchedulingLiveTest, FirstTickIsImmediateAndCancelStopsTheTimer) {
    SerialQueue queue("test.frame");
    std::atomic<int> ticks = 0;
    auto scheduling = FrameLoopScheduling::live();
    auto cancel = scheduling.start(queue, 1000, [&] { ++ticks; });
    queue.sync([] {});
    EXPECT_EQ(ticks, 1);
    cancel();
    queue.sync([] {});
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace vazadar::testing
