#include <gtest/gtest.h>

#include "tests/VazadarApp/FrameLoopRig.hpp"

namespace vazadar::testing {
namespace {

using Mode = FrameLoop::Mode;

TEST(FrameLoopTickTest, RenderTimeMedianIsPublishedEveryFifteenFrames) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(2));
    rig.start(Mode::previewOnly);
    rig.step(14);
    EXPECT_FALSE(rig.loop->metrics().renderP50);
    EXPECT_EQ(rig.loop->metrics().framesRendered, 0u);
    rig.step();
    auto metrics = rig.loop->metrics();
    ASSERT_TRUE(metrics.renderP50);
    EXPECT_GE(*metrics.renderP50, 0);
    EXPECT_EQ(metrics.framesRendered, 15u);
    EXPECT_EQ(rig.loop->workCounts().rendererPasses, 15u);
}

TEST(FrameLoopTickTest, TheRenderersAppearanceFollowsTheTuning) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(1));
    const auto palette = rig.renderer->appearance().palette;
    const auto palettes = rig.renderer->appearance().agentPalettes;
    FrameLoop::Tuning tuning;
    tuning.textSpeed = 12;
    tuning.textHidden = true;
    tuning.keyGlyphs = false;
    tuning.providerAppIcons = false;
    tuning.keypadTheme = KeypadTheme::ember;
    tuning.agentKeypadThemes = {{AgentKind::codex, KeypadTheme::dew}};
    tuning.keypadAnswerAgents = {AgentKind::claudeCode};
    tuning.providerIconPNGs = {{AgentKind::codex, {1, 2}}};
    tuning.popoverProviderIconPNGs = {{AgentKind::codex, {3}}};
    tuning.orbBrightness = 0.5;
    rig.loop->setTuning(tuning);
    rig.start(Mode::drive);
    rig.step();
    auto appearance = rig.renderer->appearance();
    EXPECT_EQ(appearance.textSpeed, 12);
    EXPECT_TRUE(appearance.textHidden);
    EXPECT_FALSE(appearance.keyGlyphs);
    EXPECT_FALSE(appearance.providerAppIcons);
    EXPECT_EQ(appearance.keypadTheme, KeypadTheme::ember);
    EXPECT_EQ(appearance.agentKeypadThemes, tuning.agentKeypadThemes);
    EXPECT_EQ(appearance.keypadAnswerAgents, tuning.keypadAnswerAgents);
    // The keypad gets its own icons; the popover's go to the popover only.
    EXPECT_EQ(appearance.providerIconPNGs, tuning.providerIconPNGs);
    EXPECT_DOUBLE_EQ(appearance.brightness, 0.5);
    // Without palettes in the tuning the renderer keeps its own.
    EXPECT_EQ(appearance.palette, palette);
    EXPECT_EQ(appearance.agentPalettes, palettes);
}

TEST(FrameLoopTickTest, HubMotionFollowsTheFlightsLook) {
    FrameLoopRig rig;
    rig.setSessions(idleSessions(1));
    rig.start(Mode::planOnly);
    rig.step();
    EXPECT_FALSE(rig.renderer->hubReduceMotion());
    rig.loop->setDetailTileLooks(DetailTileLooks{false});
    rig.step();
    EXPECT_TRUE(rig.renderer->hubReduceMotion());
}

}  // namespace
}  // namespace vazadar::testing
