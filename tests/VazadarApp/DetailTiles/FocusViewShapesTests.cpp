#include "Vazadar/VazadarApp/DetailTiles/FocusViewShapes.hpp"

#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/DetailTiles/SplitHeaderOrb.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

PadFocus allowDeny() {
    return *PadFocus::make({{PadFocus::Role::deny, 6, PadFocus::Touch::tap, std::nullopt},
                            {PadFocus::Role::allow, 8, PadFocus::Touch::hold, std::nullopt},
                            {PadFocus::Role::exit, 0, PadFocus::Touch::tap, std::nullopt}},
                           std::nullopt);
}

TEST(FocusViewShapes, KeypadAreaAndSplitCanvas) {
    const auto keypad = FocusViewShapes::keypadGeometry(allowDeny(), 384, 208);
    EXPECT_EQ(keypad.width, 1176);
    EXPECT_EQ(keypad.height, 648);
    EXPECT_EQ(FocusViewShapes::keypadGaps(31), 2);
    EXPECT_EQ(FocusViewShapes::keypadGaps(100), 6);
    const auto portrait = FocusViewShapes::popoverGeometry(allowDeny(), PopoverFormFactor::portrait, 2);
    EXPECT_TRUE(portrait.isSplit);
    EXPECT_EQ(portrait.width, 780);
    EXPECT_EQ(portrait.height, 1008);
    EXPECT_EQ(portrait.cornerRadius, 12);
    EXPECT_FALSE(FocusViewShapes::popoverGeometry(allowDeny(), PopoverFormFactor::keypad, 2).isSplit);
}

TEST(FocusViewShapes, SplitTargetWords) {
    using Role = PadFocus::Role;
    struct Case {
        Role role;
        bool enabled, chosen;
        std::optional<QuestionSendMode> send;
        std::string keyLabel, detail, expectedDetail, expectedKeyLabel;
    };
    const Case cases[] = {
        {Role::allow, true, false, std::nullopt, "8", "", "hold \u00B7 key 8", "8"},
        {Role::deny, true, false, std::nullopt, "", "", "tap", ""},
        {Role::send, true, false, QuestionSendMode::send, "9", "", "hold \u00B7 key 9", "9"},
        {Role::send, true, false, QuestionSendMode::next, "9", "", "tap \u00B7 key 9", "9"},
        {Role::send, true, false, QuestionSendMode::sent, "9", "", "key 9", "9"},
        {Role::send, false, false, QuestionSendMode::send, "9", "2 left", "2 left", "9"},
        {Role::allow, true, true, std::nullopt, "8", "x", "", "8"},
        {Role::option, true, false, std::nullopt, "3", "leave tests", "leave tests", ""},
    };
    for (const auto& c : cases) {
        FocusContent::Face face;
        face.role = c.role;
        face.enabled = c.enabled;
        face.chosen = c.chosen;
        if (c.send) face.send = QuestionSendState(*c.send, 0, c.enabled, "");
        face.keyLabel = c.keyLabel;
        face.detail = c.detail;
        const auto target = FocusViewShapes::splitTarget(face);
        EXPECT_EQ(target.detail, c.expectedDetail) << int(c.role);
        EXPECT_EQ(target.keyLabel, c.expectedKeyLabel) << int(c.role);
    }
}

TEST(SplitHeaderOrb, FramesPerTickAndNoneForCharacterThemes) {
    SplitHeaderOrb orb;
    auto session = testing::session("s1", 0, SessionActivity::thinking);
    const Appearance& appearance = Appearance::standard();
    TileImage first = orb.image(session, appearance, 88, 1000.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(orb.image(session, appearance, 88, 1000.01), first);
    EXPECT_NE(orb.image(session, appearance, 64, 1000.01), first);
    session.activity = SessionActivity::tool;
    EXPECT_NE(orb.image(session, appearance, 88, 1000.01), first);
    EXPECT_EQ(orb.imageCount(), 3u);

    Appearance neko = appearance;
    neko.keypadTheme = KeypadTheme::neko;
    EXPECT_FALSE(orb.image(session, neko, 88, 1000));
    EXPECT_EQ(orb.imageCount(), 3u);
    for (int i = 0; i < 46; ++i) orb.image(session, appearance, 88, 2000 + i);
    EXPECT_EQ(orb.imageCount(), 1u);
}

}  // namespace
}  // namespace vazadar
