// Split focus target buttons: deny, allow and send in each strength with progress, and
// options in lists and grid cells, checked by their pixels.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "VazadarRender/Split/SplitFocusRenderer.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

using Kind = SplitTargetContent::Kind;
using test::channelDistance;
using test::rgbAt;

SplitTargetContent action(Kind kind) {
    static const std::map<Kind, std::string> labels{{Kind::deny, "Deny"}, {Kind::allow, "Allow"}, {Kind::send, "Send"}};
    return SplitTargetContent{.kind = kind,
                              .label = labels.at(kind),
                              .detail = std::string("once"),
                              .keyLabel = std::string("A"),
                              .countLine = std::string("3 answers")};
}

int green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }

TEST(SplitTargets, AllowStrengthAndProgress) {
    SplitFocusRenderer r;
    const int W = 300, H = 90;
    auto allow = action(Kind::allow);
    allow.enabled = false;
    TileImage quiet = r.target(allow, AgentKind::claudeCode, W, H, 1);
    allow.enabled = true;
    TileImage lit = r.target(allow, AgentKind::claudeCode, W, H, 1);
    ASSERT_TRUE(quiet && lit);
    // The lit glow raises the card's green.
    EXPECT_GT(green(rgbAt(lit, 150, 20)), green(rgbAt(quiet, 150, 20)));
    // The progress bar along the bottom edge: lit to the progress, faint beyond.
    allow.progress = 0.5;
    TileImage half = r.target(allow, AgentKind::claudeCode, W, H, 1);
    EXPECT_LT(channelDistance(rgbAt(half, 40, H - 2), SplitPalette::allowColour), 40);
    EXPECT_GT(channelDistance(rgbAt(half, 260, H - 2), SplitPalette::allowColour), 60);
    allow.progress = 1.5;
    TileImage full = r.target(allow, AgentKind::claudeCode, W, H, 1);
    EXPECT_LT(channelDistance(rgbAt(full, 290, H - 2), SplitPalette::allowColour), 40);
    // The ring: at the mark's left point (20, 45) only when there is progress.
    EXPECT_LT(channelDistance(rgbAt(full, 20, 45), SplitPalette::allowColour), 60);
    EXPECT_GT(channelDistance(rgbAt(lit, 20, 45), SplitPalette::allowColour), 60);
}

TEST(SplitTargets, ChosenAllowIsAFilledCircleWithoutRing) {
    SplitFocusRenderer r;
    auto allow = action(Kind::allow);
    allow.chosen = true;
    allow.progress = 0.7;
    TileImage image = r.target(allow, AgentKind::claudeCode, 300, 90, 1);
    ASSERT_TRUE(image);
    // Inside the circle, away from the check: the green fill.
    EXPECT_LT(channelDistance(rgbAt(image, 40, 30), SplitPalette::allowColour), 12);
    EXPECT_LT(channelDistance(rgbAt(image, 100, 88), SplitPalette::allowColour), 40);  // the bar stays
}

TEST(SplitTargets, DenyShowsNoRingOrBar) {
    SplitFocusRenderer r;
    auto deny = action(Kind::deny);
    deny.progress = 1;
    const SplitPalette P = r.palette(AgentKind::claudeCode);
    TileImage image = r.target(deny, AgentKind::claudeCode, 300, 90, 1);
    deny.progress = 0;
    TileImage none = r.target(deny, AgentKind::claudeCode, 300, 90, 1);
    for (int y = 0; y < 90; y += 3)
        for (int x = 0; x < 300; x += 3) ASSERT_EQ(rgbAt(image, x, y), rgbAt(none, x, y));
    // The deny ring is drawn in the deny colour.
    EXPECT_LT(channelDistance(rgbAt(image, 20, 45), P.deny), channelDistance(rgbAt(image, 20, 10), P.deny));
}

bool sameImage(const TileImage& a, const TileImage& b) {
    for (int y = 0; y < cairo_image_surface_get_height(a.get()); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(a.get()); ++x)
            if (rgbAt(a, x, y) != rgbAt(b, x, y)) return false;
    return true;
}

TEST(SplitTargets, NarrowSendStacksAndShowsTheCountLine) {
    struct Case {
        Kind kind;
        int width;
        bool narrow;
    };
    for (const Case& c : {Case{Kind::send, 150, true}, Case{Kind::allow, 150, false}, Case{Kind::send, 200, false}}) {
        SplitFocusRenderer r;
        auto content = action(c.kind);
        content.keyLabel.clear();
        TileImage with = r.target(content, AgentKind::claudeCode, c.width, 140, 1);
        content.countLine.clear();
        TileImage without = r.target(content, AgentKind::claudeCode, c.width, 140, 1);
        ASSERT_TRUE(with && without);
        EXPECT_EQ(!sameImage(with, without), c.narrow) << c.width;
        // The side-by-side mark's ring passes through (20, 70); the stacked one is centred.
        const bool ringAtLeft = channelDistance(rgbAt(without, 20, 70), SplitPalette::allowColour) <
                                channelDistance(rgbAt(without, 20, 20), SplitPalette::allowColour);
        EXPECT_EQ(ringAtLeft, !c.narrow) << c.width;
    }
}

TEST(SplitTargets, OptionsPickedMultiAndReadOnly) {
    SplitFocusRenderer r;
    const SplitPalette P = r.palette(AgentKind::claudeCode);
    struct Case {
        bool picked, multi, readOnly, grid;
        bool boxShown;
    };
    const Case cases[] = {
        {false, true, false, false, true},
        {false, false, false, false, false},
        {true, false, true, false, false},
        {false, true, false, true, true},
    };
    for (const Case& k : cases) {
        SplitTargetContent c;
        c.kind = Kind::option;
        c.number = 2;
        c.label = "Use the cache";
        c.picked = k.picked;
        c.multi = k.multi;
        c.readOnly = k.readOnly;
        c.grid = k.grid;
        const int W = 240, H = k.grid ? 80 : 50;
        TileImage image = r.target(c, AgentKind::claudeCode, W, H, 1);
        ASSERT_TRUE(image);
        // The empty box's left edge: list (W - 27, H / 2), grid (W - 11 - 14, 8 + 2).
        const int bx = k.grid ? W - 25 : W - 27, by = k.grid ? 16 : H / 2;
        const bool edge = channelDistance(rgbAt(image, bx, by), P.dim) < 50;
        EXPECT_EQ(edge, k.boxShown) << k.picked << k.multi << k.readOnly << k.grid;
        if (k.picked) {
            // The picked fill, without check mark or box when read only.
            EXPECT_LT(channelDistance(rgbAt(image, W / 2, H - 5), P.picked), 20);
        }
    }
}

TEST(SplitTargets, Goldens) {
    SplitFocusRenderer r;
    auto allow = action(Kind::allow);
    allow.progress = 0.4;
    test::compareGolden("split-target-allow", r.target(allow, AgentKind::claudeCode, 300, 90, 2));
    auto send = action(Kind::send);
    test::compareGolden("split-target-send-narrow", r.target(send, AgentKind::claudeCode, 150, 140, 1));
    SplitTargetContent option;
    option.kind = Kind::option;
    option.number = 3;
    option.label = "Keep both";
    option.picked = true;
    option.grid = true;
    test::compareGolden("split-target-option", r.target(option, AgentKind::claudeCode, 160, 80, 1));
}

}  // namespace
}  // namespace vazadar
