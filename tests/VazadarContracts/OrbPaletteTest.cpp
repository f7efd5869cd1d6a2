#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Palette/OKLab.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {
namespace {

using A = SessionActivity;

AdapterPaletteSpec specWithHue(double hue) {
    AdapterPaletteSpec spec;
    spec.baseHue = hue;
    return spec;
}

bool hasNote(const OrbPalette& p, const std::string& note) {
    return std::find(p.notes.begin(), p.notes.end(), note) != p.notes.end();
}

size_t countNotesStartingWith(const OrbPalette& p, const std::string& prefix) {
    return std::count_if(p.notes.begin(), p.notes.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}

TEST(OrbPaletteTest, DerivingTheDefaultSpecComesCloseToTheReference) {
    const OrbPalette derived = OrbPalette::derive(AdapterPaletteSpec::claudeCode);
    const OrbPalette& reference = OrbPalette::reference();
    EXPECT_NE(derived, reference);
    for (const auto& [activity, ramp] : reference.ramps) {
        ASSERT_EQ(derived.ramps.at(activity).size(), ramp.size()) << toString(activity);
        for (size_t k = 0; k < ramp.size(); ++k) {
            EXPECT_LT(OKLab::deltaE(derived.ramps.at(activity)[k], ramp[k]), 2.0) << toString(activity) << " " << k;
        }
    }
    for (const auto& [activity, colour] : reference.accent) {
        EXPECT_LT(OKLab::deltaE(derived.accent.at(activity), colour), 2.0) << toString(activity);
    }
    EXPECT_EQ(derived.notes, (std::vector<std::string>{
                                 "gamut: ramp.thinking.4 chroma 0.046 -> 0.035 at L 0.961 H 79.0",
                                 "gamut: ramp.tool.4 chroma 0.041 -> 0.030 at L 0.968 H 80.9",
                                 "gamut: ramp.waitingQuestion.4 chroma 0.061 -> 0.052 at L 0.915 H 55.6",
                                 "wcag: chipTagDark.error L 0.586 -> 0.611",
                             }));
    EXPECT_EQ(derived.requestedHue, 79.85);
    EXPECT_EQ(derived.direction, -1);
}

TEST(OrbPaletteTest, BaseHueInsideTheErrorBand) {
    const OrbPalette p = OrbPalette::derive(specWithHue(30));
    EXPECT_EQ(p.requestedHue, 30);
    EXPECT_NEAR(p.baseHue, 345.9, 1e-9);
    EXPECT_EQ(p.direction, 1);
    ASSERT_FALSE(p.notes.empty());
    EXPECT_EQ(p.notes.front(), "baseHue 30.0 is inside the error band (30.9 +/- 45): pushed to 345.9");
}

TEST(OrbPaletteTest, DirectionFollowsTheSideOfTheErrorHue) {
    struct Case {
        double hue, direction;
    };
    for (const auto& c : {Case{270, 1}, Case{165, -1}, Case{225, 1}, Case{79.85, -1}, Case{345.9, 1}, Case{-90, 1}}) {
        EXPECT_EQ(OrbPalette::derive(specWithHue(c.hue)).direction, c.direction) << c.hue;
    }
    EXPECT_EQ(OrbPalette::derive(specWithHue(-90)).requestedHue, 270);
}

TEST(OrbPaletteTest, AttentionHueIsPushedOutOfTheTerracottaSpan) {
    EXPECT_NEAR(OrbPalette::attentionRotation(), 36.2928, 1e-12);
    struct Case {
        double attentionHue;
        std::optional<std::string> note;
        double landsOn;  // hue of the waitingPermission hi step
    };
    const Case cases[] = {
        {40, "attentionHue 40.0 is inside the error/Claude-terracotta span (18.9-55.0): pushed to 55.0", 55.0},
        {30, "attentionHue 30.0 is inside the error/Claude-terracotta span (18.9-55.0): pushed to 18.9", 18.9},
        {18.9, std::nullopt, 18.9},
        {55, std::nullopt, 55},
        {355, std::nullopt, 355},
        {-5, std::nullopt, 355},
    };
    for (const auto& c : cases) {
        AdapterPaletteSpec spec = specWithHue(200);
        spec.attentionHue = c.attentionHue;
        const OrbPalette p = OrbPalette::derive(spec);
        EXPECT_EQ(countNotesStartingWith(p, "attentionHue "), c.note ? 1u : 0u) << c.attentionHue;
        if (c.note) {
            EXPECT_TRUE(hasNote(p, *c.note)) << c.attentionHue;
        }
        const double hue = OKLab::oklch(p.ramps.at(A::waitingPermission)[2]).h;
        EXPECT_LT(std::fabs(OKLab::signedHueDistance(hue, c.landsOn)), 1.5) << c.attentionHue << " gave " << hue;
        EXPECT_EQ(countNotesStartingWith(p, "attention: derived"), 0u);
    }
}

TEST(OrbPaletteTest, AnchoredAttentionKeepsTheReferenceWaitingHues) {
    const OrbPalette plain = OrbPalette::derive(AdapterPaletteSpec::claudeCode);
    for (double hue : {165.0, 225.0, 324.0}) {
        AdapterPaletteSpec spec = specWithHue(hue);
        spec.anchorAttention = true;
        spec.attentionHue = 200;
        spec.states = std::map<A, uint32_t>{{A::waitingPermission, 0x00FF00}};
        const OrbPalette p = OrbPalette::derive(spec);
        EXPECT_EQ(p.ramps.at(A::waitingPermission), plain.ramps.at(A::waitingPermission)) << hue;
        EXPECT_EQ(p.ramps.at(A::waitingQuestion), plain.ramps.at(A::waitingQuestion)) << hue;
        EXPECT_EQ(countNotesStartingWith(p, "attention: derived"), 0u);
    }
}

TEST(OrbPaletteTest, CalmArcAndSalienceNotes) {
    const OrbPalette green = OrbPalette::derive(specWithHue(165));
    EXPECT_EQ(countNotesStartingWith(green, "attention: derived waiting hue "), 1u);
    const double hp = OKLab::oklch(green.ramps.at(A::waitingPermission)[2]).h;
    EXPECT_GE(hp, 80);
    EXPECT_LE(hp, 280);
    EXPECT_TRUE(hasNote(green, "attention: derived waiting hue 128.8 is in the calm arc (80-280, reads OK/info or next "
                               "to Claude gold): set attentionHue"));

    const OrbPalette olive = OrbPalette::derive(specWithHue(110));
    EXPECT_TRUE(hasNote(olive, "salience guard: attention hi capped at C 0.137 by the gamut; adapter-family chroma x0.94"));

    AdapterPaletteSpec close = specWithHue(60);
    close.attentionHue = 40;
    EXPECT_TRUE(hasNote(OrbPalette::derive(close),
                        "salience: permission hi C 0.152 vs thinking hi C 0.129 (ratio 1.18), hue gap 18 deg"));
}

TEST(OrbPaletteTest, EveryDerivedPaletteCarriesTheErrorTagContrastNote) {
    for (const auto* spec : {&AdapterPaletteSpec::claudeCode, &AdapterPaletteSpec::codex, &AdapterPaletteSpec::zcode,
                             &AdapterPaletteSpec::antigravity, &AdapterPaletteSpec::kimiCode}) {
        const OrbPalette p = OrbPalette::derive(*spec);
        EXPECT_TRUE(hasNote(p, "wcag: chipTagDark.error L 0.586 -> 0.611"));
        EXPECT_EQ(p.caret, p.accent.at(A::streaming));
        EXPECT_EQ(p.ramps.at(A::empty), std::vector<uint32_t>{0x0B0908});
        EXPECT_EQ(p.ramps.at(A::offline).size(), 4u);
        // Text-bearing colours reach 4.5:1 against their surfaces.
        const double dark = OKLab::relativeLuminance(0x17130F);
        const double light = OKLab::relativeLuminance(0xFFFDF9);
        for (const auto& [a, c] : p.chipTagDark) {
            if (a == A::idle || a == A::offline || a == A::empty) continue;
            EXPECT_GE(OKLab::contrastRatio(OKLab::relativeLuminance(c), dark), 4.5) << toString(a);
        }
        for (const auto& [a, c] : p.chipTagLight) {
            if (a == A::idle || a == A::offline || a == A::empty) continue;
            EXPECT_GE(OKLab::contrastRatio(OKLab::relativeLuminance(c), light), 4.5) << toString(a);
        }
    }
}

TEST(OrbPaletteTest, StateOverrides) {
    AdapterPaletteSpec idle;
    idle.states = std::map<A, uint32_t>{{A::idle, 0x4488CC}};
    const OrbPalette withIdle = OrbPalette::derive(idle);
    EXPECT_EQ(withIdle.ramps.at(A::idle)[2], 0x4488CCu);
    EXPECT_NE(withIdle.accent.at(A::idle), 0xA39482u);  // a saturated override recolours the accent
    EXPECT_NE(withIdle.chipTagDark.at(A::idle), 0x6B6055u);

    AdapterPaletteSpec grey;
    grey.states = std::map<A, uint32_t>{{A::thinking, 0x808080}};
    const OrbPalette withGrey = OrbPalette::derive(grey);
    for (A a : {A::thinking, A::tool, A::streaming}) {
        for (uint32_t c : withGrey.ramps.at(a)) EXPECT_LT(OKLab::oklch(c).C, 0.002) << toString(a);
        EXPECT_LT(OKLab::oklch(withGrey.chipGlow.at(a)).C, 0.002) << toString(a);
    }

    AdapterPaletteSpec dull;
    dull.states = std::map<A, uint32_t>{{A::idle, 0x777777}, {A::offline, 0x7A7872}};
    const OrbPalette withDull = OrbPalette::derive(dull);
    for (A a : {A::idle, A::offline}) {
        EXPECT_EQ(withDull.accent.at(a), a == A::idle ? 0xA39482u : 0x6B5F52u);
        EXPECT_EQ(withDull.chipTagDark.at(a), 0x6B6055u);
        EXPECT_EQ(withDull.chipTagLight.at(a), 0x9A8E81u);
    }
    EXPECT_EQ(withDull.ramps.at(A::idle)[2], 0x777777u);
    EXPECT_EQ(withDull.ramps.at(A::offline)[2], 0x7A7872u);
}

TEST(OrbPaletteTest, QuestionChipsFollowRampAndAccent) {
    OrbPalette p = OrbPalette::derive(AdapterPaletteSpec::codex);
    EXPECT_EQ(p.chipGlow.at(A::waitingQuestion), p.ramps.at(A::waitingQuestion)[2]);
    EXPECT_EQ(p.chipGlowHi.at(A::waitingQuestion), p.ramps.at(A::waitingQuestion)[3]);
    EXPECT_EQ(p.chipTagDark.at(A::waitingQuestion), p.accent.at(A::waitingQuestion));
    EXPECT_GE(OKLab::contrastRatio(OKLab::relativeLuminance(p.chipTagLight.at(A::waitingQuestion)), 0.9835011255503824),
              4.5);
    // Without a question ramp nothing is filled.
    OrbPalette bare;
    bare.fillQuestionChips();
    EXPECT_TRUE(bare.chipGlow.empty());
}

TEST(OrbPaletteTest, EqualityAndHashCoverNotes) {
    OrbPalette a = OrbPalette::derive(AdapterPaletteSpec::codex);
    OrbPalette b = a;
    EXPECT_EQ(std::hash<OrbPalette>{}(a), std::hash<OrbPalette>{}(b));
    b.notes.push_back("x");
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<OrbPalette>{}(a), std::hash<OrbPalette>{}(b));
    b = a;
    b.ramps[A::idle][0] ^= 1;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<OrbPalette>{}(a), std::hash<OrbPalette>{}(b));
}

TEST(OrbPaletteTest, DerivationIsTotalForExtremeSpecs) {
    for (double v : {std::nan(""), 1e308, -1e308, HUGE_VAL}) {
        AdapterPaletteSpec spec;
        spec.baseHue = v;
        spec.chroma = v;
        spec.lightness = v;
        spec.attentionHue = v;
        const OrbPalette p = OrbPalette::derive(spec);
        EXPECT_EQ(p.ramps.size(), 12u);
        EXPECT_EQ(p.caret, p.accent.at(A::streaming));
    }
}

}  // namespace
}  // namespace vazadar
