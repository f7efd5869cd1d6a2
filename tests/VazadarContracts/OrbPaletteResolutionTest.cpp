#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "VazadarContracts/Palette/OKLab.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {
namespace {

using A = SessionActivity;

std::vector<std::string> proximityNotes(const OrbPalette& p) {
    std::vector<std::string> out;
    for (const auto& n : p.notes)
        if (n.rfind("proximity: ", 0) == 0) out.push_back(n);
    return out;
}

TEST(OrbPaletteResolutionTest, DefaultSpecGivesTheReference) {
    EXPECT_EQ(OrbPalette::forSpec(AdapterPaletteSpec::claudeCode), OrbPalette::reference());
    EXPECT_TRUE(OrbPalette::reference().notes.empty());
    AdapterPaletteSpec negativeZero = AdapterPaletteSpec::claudeCode;
    negativeZero.lightness = -0.0;
    EXPECT_EQ(OrbPalette::forSpec(negativeZero), OrbPalette::reference());
}

TEST(OrbPaletteResolutionTest, ReferenceQuestionChips) {
    const OrbPalette& r = OrbPalette::reference();
    EXPECT_EQ(r.chipGlow.at(A::waitingQuestion), 0xE0703Fu);
    EXPECT_EQ(r.chipGlowHi.at(A::waitingQuestion), 0xF29A5Eu);
    EXPECT_EQ(r.chipTagDark.at(A::waitingQuestion), 0xF29A5Eu);
    const uint32_t light = r.chipTagLight.at(A::waitingQuestion);
    EXPECT_GE(OKLab::contrastRatio(OKLab::relativeLuminance(light), 0.9835011255503824), 4.5);
    EXPECT_EQ(light, 0xB2601Eu);
    EXPECT_EQ(r.caret, 0xF0C46Au);
    EXPECT_EQ(r.caret, r.accent.at(A::streaming));
}

TEST(OrbPaletteResolutionTest, NonDefaultSpecsAreDerived) {
    auto with = [](auto change) {
        AdapterPaletteSpec spec = AdapterPaletteSpec::claudeCode;
        change(spec);
        return spec;
    };
    const AdapterPaletteSpec derivedSpecs[] = {
        with([](auto& s) { s.chroma = 1.2; }),      with([](auto& s) { s.lightness = 0.01; }),
        with([](auto& s) { s.attentionHue = 80; }), with([](auto& s) { s.chroma = 0.3; }),
        with([](auto& s) { s.baseHue = 439.85; }),  with([](auto& s) { s.anchorAttention = true; }),
        with([](auto& s) { s.states = std::map<A, uint32_t>{}; }),
    };
    for (const auto& spec : derivedSpecs) EXPECT_NE(OrbPalette::forSpec(spec), OrbPalette::reference());
    EXPECT_NEAR(OrbPalette::forSpec(with([](auto& s) { s.baseHue = 439.85; })).requestedHue, 79.85, 1e-9);
    // Chroma 0.3 is clamped to 0.5 before deriving.
    EXPECT_EQ(OrbPalette::forSpec(with([](auto& s) { s.chroma = 0.3; })),
              OrbPalette::forSpec(with([](auto& s) { s.chroma = 0.5; })));
    EXPECT_EQ(OrbPalette::forSpec(with([](auto& s) { s.lightness = 1; })),
              OrbPalette::forSpec(with([](auto& s) { s.lightness = 0.05; })));
}

TEST(OrbPaletteResolutionTest, EveryPaletteHasTheReferenceErrorAndNeutralColours) {
    const OrbPalette& r = OrbPalette::reference();
    AdapterPaletteSpec custom;
    custom.baseHue = 140;
    custom.chroma = 1.3;
    custom.states = std::map<A, uint32_t>{{A::thinking, 0x00AAFF}};
    for (const auto& spec : {AdapterPaletteSpec::codex, AdapterPaletteSpec::zcode, AdapterPaletteSpec::antigravity,
                             AdapterPaletteSpec::kimiCode, custom}) {
        const OrbPalette p = OrbPalette::forSpec(spec);
        EXPECT_EQ(p.ramps.at(A::error), (std::vector<uint32_t>{0x1E0605, 0x4E100D, 0x9E2A22, 0xC8352B, 0xF07A60}));
        EXPECT_EQ(p.accent.at(A::error), r.accent.at(A::error));
        EXPECT_EQ(p.chipGlow.at(A::error), r.chipGlow.at(A::error));
        EXPECT_EQ(p.chipGlowHi.at(A::error), r.chipGlowHi.at(A::error));
        EXPECT_EQ(p.chipTagDark.at(A::error), r.chipTagDark.at(A::error));
        EXPECT_EQ(p.chipTagLight.at(A::error), r.chipTagLight.at(A::error));
        EXPECT_EQ((std::array{p.bg, p.text, p.textDim, p.textFaint, p.hair, p.pipEmpty}),
                  (std::array<uint32_t, 6>{0x0B0908, 0xF2E8DC, 0xA39482, 0x6B5F52, 0x231D18, 0x2A2420}));
        // The derivation's note for the error tag stays.
        EXPECT_NE(std::find(p.notes.begin(), p.notes.end(), "wcag: chipTagDark.error L 0.586 -> 0.611"), p.notes.end());
    }
}

TEST(OrbPaletteResolutionTest, ProximityCandidates) {
    const auto& candidates = OrbPalette::proximityCandidates();
    ASSERT_EQ(candidates.size(), 16u);
    EXPECT_EQ(candidates[0].name, "error");
    EXPECT_EQ(candidates[0].colour, 0x9E2A22u);
    EXPECT_EQ(candidates[1].name, "Claude waitingPermission");
    EXPECT_EQ(candidates[1].colour, 0xD9693Eu);
    EXPECT_EQ(candidates[3].name, "Claude thinking");
    EXPECT_EQ(candidates[3].colour, 0xD9A441u);
    EXPECT_EQ(candidates[5].name, "Codex waitingQuestion");
    EXPECT_EQ(candidates[5].spec, AdapterPaletteSpec::codex);
    EXPECT_EQ(candidates[5].colour, OrbPalette::derive(AdapterPaletteSpec::codex).ramps.at(A::waitingQuestion)[2]);
    EXPECT_EQ(candidates[15].name, "Kimi Code thinking");
}

TEST(OrbPaletteResolutionTest, OwnCandidatesAreSkipped) {
    // Codex's own attention colours are candidates at distance 0; they must not be reported.
    for (const auto& n : OrbPalette::forSpec(AdapterPaletteSpec::codex).notes) {
        EXPECT_EQ(n.find("from Codex"), std::string::npos) << n;
    }
    // A spec that differs from Codex only in chroma is compared with the Codex candidates.
    AdapterPaletteSpec nearCodex = AdapterPaletteSpec::codex;
    nearCodex.chroma = 0.98;
    bool mentionsCodex = false;
    for (const auto& n : proximityNotes(OrbPalette::forSpec(nearCodex))) mentionsCodex |= n.find("from Codex") != std::string::npos;
    EXPECT_TRUE(mentionsCodex);
}

TEST(OrbPaletteResolutionTest, AtMostThreeClosestNotesInStableOrder) {
    AdapterPaletteSpec terracotta;
    terracotta.baseHue = 30;
    const OrbPalette p = OrbPalette::forSpec(terracotta);
    EXPECT_EQ(proximityNotes(p),
              (std::vector<std::string>{
                  "proximity: waitingPermission hi #db6363 is 4.9 deltaE from Claude waitingPermission #d9693e (deutan "
                  "4.0, protan 5.3; Machado 2009): pick another attentionHue",
                  "proximity: waitingPermission hi #db6363 is 5.6 deltaE from Antigravity waitingPermission #d86a38 "
                  "(deutan 4.5, protan 6.0; Machado 2009): pick another attentionHue",
                  "proximity: waitingPermission hi #db6363 is 5.6 deltaE from Kimi Code waitingPermission #d86a38 "
                  "(deutan 4.5, protan 6.0; Machado 2009): pick another attentionHue",
              }));
    // The proximity notes come after the derivation's notes.
    EXPECT_EQ(p.notes.back().rfind("proximity: ", 0), 0u);
    // Many more candidates were within the threshold.
    size_t within = 0;
    for (A own : {A::waitingPermission, A::waitingQuestion})
        for (const auto& c : OrbPalette::proximityCandidates())
            within += OKLab::deltaE(p.ramps.at(own)[2], c.colour) < 10;
    EXPECT_GT(within, 3u);

    AdapterPaletteSpec anchored = terracotta;
    anchored.anchorAttention = true;
    EXPECT_TRUE(proximityNotes(OrbPalette::forSpec(anchored)).empty());
}

}  // namespace
}  // namespace vazadar
