#include <gtest/gtest.h>

#include "VazadarRender/Tiles/SplitHeaderContent.hpp"
#include "VazadarRender/Tiles/SplitPalette.hpp"
#include "VazadarRender/Tiles/SplitRequestContent.hpp"
#include "VazadarRender/Tiles/SplitTargetContent.hpp"

namespace vazadar {
namespace {

TEST(SplitContentTest, RequestsDifferingOnlyInActivityDiffer) {
    SplitRequestContent a;
    a.body = "ls -la";
    auto b = a;
    b.activity = SessionActivity::waitingPermission;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<SplitRequestContent>{}(a), std::hash<SplitRequestContent>{}(b));
    EXPECT_EQ(a.bodyKind, SplitRequestContent::Body::prose);

    SplitHeaderContent none;
    auto emptyAgent = none;
    emptyAgent.agent = AgentKind("");
    EXPECT_NE(std::hash<SplitHeaderContent>{}(none), std::hash<SplitHeaderContent>{}(emptyAgent));
}

TEST(SplitContentTest, FreshTargetIsAnEnabledOption) {
    const SplitTargetContent t;
    EXPECT_EQ(t.kind, SplitTargetContent::Kind::option);
    EXPECT_EQ(t.number, 0);
    EXPECT_TRUE(t.label.empty() && t.detail.empty() && t.keyLabel.empty() && t.countLine.empty());
    EXPECT_TRUE(t.enabled);
    EXPECT_FALSE(t.picked || t.multi || t.readOnly || t.dimmed || t.chosen || t.grid);
    EXPECT_EQ(t.progress, 0);
}

TEST(SplitPaletteTest, MixRoundsEachChannelHalfAwayFromZero) {
    struct Case {
        uint32_t a, b;
        double t;
        uint32_t mixed;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0.065, 0x111111},  // 16.575 rounds to 17
        {0x000000, 0xFFFFFF, 0.5, 0x808080},    // 127.5 rounds to 128
        {0x123456, 0x123456, 0.37, 0x123456},
        {0xFF123456, 0x00123456, 0.9, 0x123456},
        {0x000000, 0xFFFFFF, 2.0, 0xFFFFFF},
        {0xFFFFFF, 0x000000, 2.0, 0x000000},
        {0x0A0B0C, 0x141618, 1.0, 0x141618},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitPalette::mix(c.a, c.b, c.t), c.mixed) << std::hex << c.a << " " << c.b;
}

TEST(SplitPaletteTest, ColoursFromTheOrbPalette) {
    OrbPalette orb;
    orb.bg = 0x000000;
    orb.text = 0xFFFFFF;
    auto plain = SplitPalette::make(orb);
    EXPECT_EQ(plain.ground, 0x000000u);
    EXPECT_EQ(plain.cardTop, 0x111111u);
    EXPECT_EQ(plain.cardBottom, 0x080808u);
    EXPECT_EQ(plain.accent, 0xFFFFFFu);
    EXPECT_EQ(plain.deny, 0xFFFFFFu);
    EXPECT_EQ(plain.picked, 0xFFFFFFu);
    EXPECT_EQ(plain.onFill, 0x000000u);
    EXPECT_EQ(plain.allow, 0x2EB85Cu);

    orb.accent = {{SessionActivity::waitingQuestion, 0x3366FF}, {SessionActivity::error, 0xCC2200}};
    auto withAccents = SplitPalette::make(orb);
    EXPECT_EQ(withAccents.accent, 0x3366FFu);
    EXPECT_EQ(withAccents.picked, 0x3366FFu);
    EXPECT_EQ(withAccents.deny, 0xCC2200u);

    for (const auto& kind : AgentKind::builtIns())
        EXPECT_EQ(SplitPalette::make(OrbPalette::forSpec(AdapterPaletteSpec::defaults(kind))).allow, 0x2EB85Cu);
}

}  // namespace
}  // namespace vazadar
