#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Drawing/RemoteGlyph.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Drawing/ToolMotion.hpp"

namespace vazadar {
namespace {

// A PNG of a square of side `side` made by Cairo.
std::string makePNG(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.8, 0.3, 0.1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

TEST(KeyGlyphTest, ProviderIconsQualifyBySizeBeforeDecoding) {
    std::unordered_map<AgentKind, std::string> pngs{
        {AgentKind("a"), makePNG(28, 28)}, {AgentKind("b"), makePNG(56, 56)}, {AgentKind("c"), makePNG(32, 32)},
        {AgentKind("d"), makePNG(56, 28)}, {AgentKind("e"), "not a png"},
    };
    std::string big = makePNG(28, 28);
    big.append(16385 - big.size(), '\0');
    pngs[AgentKind("f")] = big;
    // A tiny file declaring a gigapixel image is refused from its header.
    std::string huge = makePNG(28, 28);
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;
    huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x00, huge[23] = 0x00;
    pngs[AgentKind("g")] = huge;
    auto marks = KeyGlyph::icons(pngs);
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks.count(AgentKind("a")));
    EXPECT_TRUE(marks.count(AgentKind("b")));
    EXPECT_EQ(KeyGlyph::pngDeclaredSize(huge), std::make_pair(65536u, 65536u));

    // Equal by PNG bytes even when decoded separately.
    auto again = KeyGlyph::icons({{AgentKind("a"), pngs[AgentKind("a")]}});
    EXPECT_EQ(again.at(AgentKind("a")), marks.at(AgentKind("a")));
    EXPECT_EQ(std::hash<KeyGlyph::Mark>()(again.at(AgentKind("a"))), std::hash<KeyGlyph::Mark>()(marks.at(AgentKind("a"))));
    EXPECT_NE(marks.at(AgentKind("a")), KeyGlyph::Mark::monogram("Cc"));
}

TEST(KeyGlyphTest, MonogramsAndMarkChoice) {
    EXPECT_EQ(KeyGlyph::monogram(AgentKind::claudeCode), "Cc");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind::kimiCode), "Km");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind("codex-cli")), "Co");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind("com.example.my-tool")), "My");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind("com.example.")), "Ex");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind("--..")), "");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind("x")), "X");
    EXPECT_EQ(KeyGlyph::monogram(AgentKind("\xC3\xA9L\xC3\x89ve")), "\xC3\x89l");

    auto icons = KeyGlyph::icons({{AgentKind::codex, makePNG(28, 28)}});
    EXPECT_FALSE(KeyGlyph::mark(AgentKind::codex, false, true, icons).has_value());
    EXPECT_TRUE(KeyGlyph::mark(AgentKind::codex, true, true, icons)->isIcon());
    EXPECT_EQ(KeyGlyph::mark(AgentKind::codex, true, false, icons), KeyGlyph::Mark::monogram("Cx"));
    EXPECT_EQ(KeyGlyph::mark(AgentKind::claudeCode, true, true, icons), KeyGlyph::Mark::monogram("Cc"));
    Appearance appearance = Appearance::standard();
    EXPECT_TRUE(KeyGlyph::mark(AgentKind::codex, appearance, icons)->isIcon());
    appearance.providerAppIcons = false;
    EXPECT_EQ(KeyGlyph::mark(AgentKind::codex, appearance, icons), KeyGlyph::Mark::monogram("Cx"));
    appearance.keyGlyphs = false;
    EXPECT_FALSE(KeyGlyph::mark(AgentKind::codex, appearance, icons).has_value());
    // The appearance's byte form decodes the same way.
    std::string png = makePNG(56, 56);
    auto fromBytes = KeyGlyph::icons(std::unordered_map<AgentKind, std::vector<uint8_t>>{
        {AgentKind::zcode, std::vector<uint8_t>(png.begin(), png.end())}});
    EXPECT_EQ(fromBytes.size(), 1u);
    EXPECT_DOUBLE_EQ(KeyGlyph::glyphMargin(), 4);
    EXPECT_DOUBLE_EQ(KeyGlyph::glyphBadgeOffset(), -6);
}

TEST(ApproveTest, DecisionTableAndTint) {
    using F = std::optional<ApprovalFeedback>;
    struct Row {
        F feedback;
        bool chosenAllow, chosenDeny, otherAllow, otherDeny;
        const char* titleAllow;
        const char* titleDeny;
    } rows[] = {
        {std::nullopt, false, false, false, false, "Allow", "Deny"},
        {ApprovalFeedback::sent, true, true, false, false, "Sent", "Sent"},
        {ApprovalFeedback::allowed, true, false, false, true, "Allowed", "Deny"},
        {ApprovalFeedback::denied, false, true, true, false, "Allow", "Denied"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ApproveDecision::isChosen(true, r.feedback), r.chosenAllow);
        EXPECT_EQ(ApproveDecision::isChosen(false, r.feedback), r.chosenDeny);
        EXPECT_EQ(ApproveDecision::isOtherSide(true, r.feedback), r.otherAllow);
        EXPECT_EQ(ApproveDecision::isOtherSide(false, r.feedback), r.otherDeny);
        EXPECT_EQ(ApproveDecision::title(true, r.feedback), r.titleAllow);
        EXPECT_EQ(ApproveDecision::title(false, r.feedback), r.titleDeny);
    }
    EXPECT_EQ(ApproveTint::mix(0x000000, true), 0x071D0Fu);
    EXPECT_EQ(ApproveTint::mix(0x2EB85C, true), 0x2EB85Cu);
    EXPECT_EQ(ApproveTint::mix(0xFFFFFF, false), 0xF9FDFAu);
}

TEST(ApproveTest, HoldArcSegments) {
    EXPECT_TRUE(holdArcPoints(59, 66, 0).empty());
    EXPECT_TRUE(holdArcPoints(59, 66, NAN).empty());
    EXPECT_EQ(holdArcPoints(59, 66, 0.01).size(), 3u);  // start and two segments
    auto full = holdArcPoints(59, 66, 1.5);
    ASSERT_EQ(full.size(), 97u);
    EXPECT_NEAR(full.back().x, 59, 1e-9);
    EXPECT_NEAR(full.back().y, 42, 1e-9);
    auto quarter = holdArcPoints(59, 66, 0.25);
    EXPECT_NEAR(quarter.back().x, 83, 1e-9);  // clockwise on screen: top, then right
    EXPECT_NEAR(quarter.back().y, 66, 1e-9);
}

TEST(ApproveTest, VeiledDenyTileAfterAllowed) {
    const FontSet& fonts = test::shippedFonts();
    test::KeySurface deny;
    drawApproveTile(deny.canvas(), false, ApprovalFeedback::allowed, "", fonts, PaletteSet::standard(), 0);
    // The veil covers the whole tile at 0.6.
    EXPECT_NEAR(deny.alphaAt(2, 115), 153, 1);
    test::KeySurface allow;
    drawApproveTile(allow.canvas(), true, std::nullopt, "Bash", fonts, PaletteSet::standard(), 0.5);
    EXPECT_EQ(allow.alphaAt(2, 115), 0);
    EXPECT_GT(allow.alphaSum(9, 98, 60, 114), 0);  // the tool name
    test::KeySurface denyOpen;
    drawApproveTile(denyOpen.canvas(), false, std::nullopt, "Bash", fonts, PaletteSet::standard(), 0.5);
    EXPECT_EQ(denyOpen.alphaSum(9, 98, 60, 114), 0);  // never a tool name on the deny tile
}

TEST(RemoteGlyphTest, SquaresSnapToDevicePixels) {
    struct Row {
        double scale;
        RectF box;
        RectF expected;
    } rows[] = {
        {1, {86, 86, 28, 28}, {95, 91, 18, 18}},
        {2, {86, 86, 28, 28}, {95, 91, 18, 18}},
        {3, {86, 86, 28, 28}, {95, 91, 18, 18}},
        {1, {94, 16, 14, 14}, {98, 19, 9, 9}},
        {2, {94, 16, 14, 14}, {98.5, 18.5, 9, 9}},
        {3, {94, 16, 14, 14}, {98 + 1.0 / 3, 18 + 2.0 / 3, 9, 9}},
    };
    for (const auto& row : rows) {
        test::KeySurface key(row.scale);
        RectF r = RemoteGlyph::glyphRect(row.box, key.canvas());
        EXPECT_NEAR(r.x, row.expected.x, 1e-9) << row.scale;
        EXPECT_NEAR(r.y, row.expected.y, 1e-9) << row.scale;
        EXPECT_NEAR(r.width, row.expected.width, 1e-9) << row.scale;
    }
    EXPECT_EQ(RemoteGlyph::rect(std::nullopt), (RectF{86, 86, 28, 28}));
    EXPECT_EQ(RemoteGlyph::rect(KeyGlyph::Mark::monogram("Cc")), (RectF{52, 86, 28, 28}));
    auto icon = KeyGlyph::icons({{AgentKind::codex, makePNG(28, 28)}}).at(AgentKind::codex);
    EXPECT_EQ(RemoteGlyph::rect(icon), (RectF{54, 86, 28, 28}));
    EXPECT_EQ(RemoteGlyph::rect(RectF{0, 0, 10, 10}, std::nullopt, 4), (RectF{0, 0, 10, 10}));
    EXPECT_EQ(RemoteGlyph::rect(RectF{0, 0, 10, 10}, RectF{50, 50, 20, 20}, 4), (RectF{36, 55, 10, 10}));

    // Drawn strokes stay inside the square (plus half a line) and are visible.
    test::KeySurface key;
    RemoteGlyph::draw(key.canvas(), RGBAColor::fromRGB(0xF2E8DC), RemoteGlyph::cornerBox);
    EXPECT_GT(key.alphaSum(95, 91, 113, 109), 0);
    EXPECT_EQ(key.alphaSum(0, 0, 93, 118), 0);
    EXPECT_EQ(key.alphaSum(0, 0, 118, 89), 0);
}

TEST(ToolMotionTest, DeterministicAndSeeded) {
    for (ToolKind kind : toolKindAllCases) {
        auto a = toolMotion(kind, 12.34, 0.42f);
        auto b = toolMotion(kind, 12.34, 0.42f);
        EXPECT_EQ(a, b) << toString(kind);
        for (float t : {0.0f, 1.1f, 7.9f, 123.4f}) {
            auto s = toolMotion(kind, t, 0.3f);
            for (float v : {s.primaryX, s.primaryY, s.primaryIntensity, s.secondaryX, s.secondaryY, s.secondaryIntensity,
                            s.flash, s.dip}) {
                EXPECT_TRUE(std::isfinite(v)) << toString(kind);
            }
            EXPECT_GE(s.primaryIntensity, 0);
            EXPECT_LE(s.primaryIntensity, 1.0001);
        }
    }
    // Different seeds give different samples somewhere in a cycle.
    bool differs = false;
    for (double t = 0; t < 3; t += 0.1) differs |= !(toolMotion(ToolKind::shell, t, 0.1f) == toolMotion(ToolKind::shell, t, 0.7f));
    EXPECT_TRUE(differs);
    // Nothing breaks on huge or negative inputs.
    auto far = toolMotion(ToolKind::web, 1e18, 1e12f);
    EXPECT_TRUE(std::isfinite(far.flash));
    auto negative = toolMotion(ToolKind::other, -50, -3.0f);
    EXPECT_FLOAT_EQ(negative.primaryIntensity, 0.65f);
}

TEST(ToolMotionTest, GestureEndPoints) {
    // Shell: before the first keystroke the cursor is at -0.78; after the last at +0.78.
    // Seed 0 puts the cycle start at time 0.
    auto early = toolMotion(ToolKind::shell, 0.05, 0.0f);
    EXPECT_NEAR(early.primaryX, -0.78, 1e-3);
    auto late = toolMotion(ToolKind::shell, 2.4, 0.0f);
    EXPECT_NEAR(late.primaryX, 0.78, 1e-3);
    // Plan: after both steps the cursor is at 0.45, the second light at -0.25.
    auto plan = toolMotion(ToolKind::plan, 1.5, 0.0f);
    EXPECT_NEAR(plan.primaryY, 0.45, 1e-3);
    EXPECT_NEAR(plan.secondaryY, -0.25, 1e-3);
    // Other: constant intensity; a quarter turn per cycle.
    for (double t = 0; t < 3; t += 0.05) EXPECT_FLOAT_EQ(toolMotion(ToolKind::other, t, 0.0f).primaryIntensity, 0.65f);
    auto c0 = toolMotion(ToolKind::other, 0.3, 0.0f);
    auto c1 = toolMotion(ToolKind::other, 0.3 + 0.62, 0.0f);
    double a0 = std::atan2(c0.primaryY / 0.85, c0.primaryX / 0.72);
    double a1 = std::atan2(c1.primaryY / 0.85, c1.primaryX / 0.72);
    double turn = std::remainder(a0 - a1, 2 * M_PI);
    EXPECT_NEAR(turn, M_PI / 2, 1e-3);
}

TEST(ToolMotionTest, DemoLoopRepeatsEveryMinuteAndSmoothingWeights) {
    for (ToolKind kind : toolKindAllCases) {
        for (double p : {0.0, 0.5, 13.37, 42.0, 59.9}) {
            auto a = demoToolMotion(kind, p, 0.61f);
            auto b = demoToolMotion(kind, p + 60, 0.61f);
            EXPECT_NEAR(a.primaryX, b.primaryX, 1e-4) << toString(kind) << " " << p;
            EXPECT_NEAR(a.secondaryIntensity, b.secondaryIntensity, 1e-4) << toString(kind) << " " << p;
            EXPECT_NEAR(a.flash, b.flash, 1e-4) << toString(kind) << " " << p;
        }
        // Smoothed demo samples near the loop's start take their earlier taps from its end.
        static constexpr double offsets[7] = {-0.1, -0.0667, -0.0333, 0, 0.0333, 0.0667, 0.1};
        static constexpr double weights[7] = {0.03, 0.1, 0.22, 0.3, 0.22, 0.1, 0.03};
        double intensity = 0, flash = 0;
        for (int i = 0; i < 7; ++i) {
            auto s = demoToolMotion(kind, 60.05 + offsets[i], 0.61f);
            intensity += weights[i] * s.primaryIntensity;
            flash += weights[i] * s.flash;
        }
        auto smoothed = smoothedToolMotion(kind, 0.05, false, 0, 0.61f);
        EXPECT_NEAR(smoothed.primaryIntensity, intensity, 1e-4) << toString(kind);
        EXPECT_NEAR(smoothed.flash, flash, 1e-4) << toString(kind);
    }
    // With seven equal samples (the other gesture keeps intensity 0.65) the weights sum to 1.
    auto smooth = smoothedToolMotion(ToolKind::other, 0, true, 0.5, 0.2f);
    EXPECT_NEAR(smooth.primaryIntensity, 0.65, 1e-6);
    EXPECT_FLOAT_EQ(smooth.secondaryIntensity, 0);
    EXPECT_EQ(toolMotion(ToolKind::edit, 3, 1, true, 0.2f), toolMotion(ToolKind::edit, 3, 0.2f));
    // The demo clock form moves the clock by each offset, wrapping at the loop's end.
    auto clock = DemoLoopClock::make(DemoLoopProfile::hero60_v1, 0.05, 3);
    for (ToolKind kind : toolKindAllCases) {
        auto byClock = smoothedToolMotion(kind, std::optional<DemoLoopClock>(clock), false, 999, 0.4f);
        auto byPhase = smoothedToolMotion(kind, 0.05, false, 999, 0.4f);
        EXPECT_NEAR(byClock.primaryX, byPhase.primaryX, 1e-5) << toString(kind);
        EXPECT_NEAR(byClock.flash, byPhase.flash, 1e-5) << toString(kind);
    }
    EXPECT_EQ(smoothedToolMotion(ToolKind::read, std::optional<DemoLoopClock>(), false, 5, 0.4f),
              smoothedToolMotion(ToolKind::read, 0.0, true, 5, 0.4f));
    EXPECT_EQ(toolMotion(ToolKind::edit, 3, 1, false, 0.2f), demoToolMotion(ToolKind::edit, 1, 0.2f));
    auto d1 = demoToolMotionDirection(5, 0.3f);
    auto d2 = demoToolMotionDirection(5 + 32, 0.3f);
    EXPECT_DOUBLE_EQ(d1.x, d2.x);
    auto live = toolMotionDirection(5, 0.3f);
    EXPECT_GE(std::hypot(live.x, live.y / 0.8), 0.62 - 1e-9);
}

}  // namespace
}  // namespace vazadar
