// What tiles use of the character renderer: ramps from a palette and scene and state bounds.
#include <gtest/gtest.h>

#include "VazadarRender/Character/CharacterRenderer.hpp"

namespace vazadar {
namespace {

TEST(CharacterTileEntryTest, RampFromAPalette) {
    OrbPalette palette = OrbPalette::reference();
    const auto five = palette.ramps.at(SessionActivity::thinking);
    ASSERT_GE(five.size(), 5u);
    auto ramp = characterRamp(palette, SessionActivity::thinking);
    ASSERT_TRUE(ramp);
    EXPECT_EQ(*ramp, (CharacterRamp{five[0], five[1], five[2], five[3], five[4],
                                    palette.accent.at(SessionActivity::thinking)}));
    palette.ramps[SessionActivity::tool] = {1, 2, 3, 4};
    EXPECT_EQ(characterRamp(palette, SessionActivity::tool)->hi, 4u);
    palette.ramps[SessionActivity::tool] = {1, 2, 3};
    EXPECT_FALSE(characterRamp(palette, SessionActivity::tool));
    palette.accent.erase(SessionActivity::thinking);
    EXPECT_FALSE(characterRamp(palette, SessionActivity::thinking));
    palette.ramps.erase(SessionActivity::idle);
    EXPECT_FALSE(characterRamp(palette, SessionActivity::idle));
}

TEST(CharacterTileEntryTest, SceneAndStateBounds) {
    CharacterRenderer& renderer = CharacterRenderer::shared();
    auto scene = renderer.sceneBounds("neko");
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->null);
    auto state = renderer.stateBounds("neko", SessionActivity::thinking);
    ASSERT_TRUE(state);
    EXPECT_GE(state->x, scene->x);
    EXPECT_LE(state->x + state->width, scene->x + scene->width + 1e-9);
    EXPECT_FALSE(renderer.stateBounds("neko", SessionActivity::empty));
    EXPECT_FALSE(renderer.sceneBounds("Neko"));
    EXPECT_FALSE(renderer.stateBounds("no-such-character", SessionActivity::thinking));
}

}  // namespace
}  // namespace vazadar
