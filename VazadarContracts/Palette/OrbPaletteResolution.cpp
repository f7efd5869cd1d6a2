// The reference palette of the default palette spec and the resolution of any palette spec to a palette.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "VazadarContracts/Palette/OKLab.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

using A = SessionActivity;

namespace {

OrbPalette buildReference() {
    OrbPalette p;
    p.requestedHue = 79.85;
    p.baseHue = 79.85;
    p.direction = -1.0;
    p.caret = 0xF0C46A;
    p.ramps = {
        {A::empty, {0x0B0908}},
        {A::starting, {0x1E170C, 0x5A4620, 0xB89660, 0xEFD9A8, 0xFFF6E4}},
        {A::idle, {0x17110A, 0x3D2A16, 0x8A6435, 0xC9A466, 0xEAD6A8}},
        {A::thinking, {0x221408, 0x6B4416, 0xD9A441, 0xF0C46A, 0xFFF1D0}},
        {A::tool, {0x221408, 0x6E4816, 0xDFA946, 0xF4CB72, 0xFFF4D6}},
        {A::streaming, {0x241A0C, 0x7C5A22, 0xE0B35A, 0xF5D78F, 0xFFF8E6}},
        {A::waitingPermission, {0x240C05, 0x6A2612, 0xD9693E, 0xF08A5A, 0xFFD6B8}},
        {A::waitingQuestion, {0x241005, 0x6E3016, 0xE0703F, 0xF29A5E, 0xFFDCB8}},
        {A::done, {0x1C1610, 0x5A4C38, 0xC9B38E, 0xEFE3CF, 0xFFFAF0}},
        {A::error, {0x1E0605, 0x4E100D, 0x9E2A22, 0xC8352B, 0xF07A60}},
        {A::compacting, {0x18140F, 0x4A4030, 0xA8966E, 0xDCCAA0, 0xF4ECD8}},
        {A::offline, {0x14110F, 0x2C2723, 0x4E463D, 0x6A6157}},
    };
    // Accent, then the chips in ChipSlot order: glow, glow hi, tag on dark, tag on light.
    struct Row {
        A activity;
        uint32_t accent;
        std::array<uint32_t, 4> chips;
    };
    const Row rows[] = {
        {A::empty, 0x6B5F52, {0x2A2420, 0x3A322B, 0x6B6055, 0x9A8E81}},
        {A::starting, 0xE8CF98, {0xC9A063, 0xF0C46A, 0xE2B153, 0x946414}},
        {A::idle, 0xA39482, {0x8A6A3A, 0xB08A52, 0x6B6055, 0x9A8E81}},
        {A::thinking, 0xE6B45A, {0xD9A441, 0xF0C46A, 0xE2B153, 0x946414}},
        {A::tool, 0xF0C46A, {0xD9A441, 0xF0C46A, 0xE2B153, 0x946414}},
        {A::streaming, 0xF0C46A, {0xD9A441, 0xF0C46A, 0xE2B153, 0x946414}},
        {A::waitingPermission, 0xF08A5A, {0xE0703F, 0xF0A47A, 0xEC8455, 0xB4501F}},
        {A::done, 0xEFE3CF, {0xEFE3CF, 0xFFF6E6, 0xEFE3CF, 0x1F1913}},
        {A::error, 0xE5695A, {0xC8352B, 0xE06A58, 0xD94F3B, 0xB3342A}},
        {A::compacting, 0xCBBD9F, {0xC9AB70, 0xF0C46A, 0xC9AB70, 0x8A6A3A}},
        {A::offline, 0x6B5F52, {0x4A433D, 0x6B6055, 0x6B6055, 0x9A8E81}},
    };
    for (const Row& row : rows) {
        p.accent[row.activity] = row.accent;
        for (ChipSlot slot : allCases<ChipSlot>) p.chips(slot)[row.activity] = row.chips[static_cast<size_t>(slot)];
    }
    p.accent[A::waitingQuestion] = 0xF29A5E;
    p.bg = 0x0B0908;
    p.text = 0xF2E8DC;
    p.textDim = 0xA39482;
    p.textFaint = 0x6B5F52;
    p.hair = 0x231D18;
    p.pipEmpty = 0x2A2420;
    p.fillQuestionChips();
    return p;
}

std::vector<OrbPalette::ProximityCandidate> buildCandidates() {
    const OrbPalette& reference = OrbPalette::reference();
    std::vector<OrbPalette::ProximityCandidate> candidates;
    candidates.push_back({"error", reference.ramps.at(A::error)[2], AdapterPaletteSpec::claudeCode});
    struct Agent {
        const char* name;
        const AdapterPaletteSpec* spec;
    };
    const Agent agents[] = {{"Claude", &AdapterPaletteSpec::claudeCode},
                            {"Codex", &AdapterPaletteSpec::codex},
                            {"ZCode", &AdapterPaletteSpec::zcode},
                            {"Antigravity", &AdapterPaletteSpec::antigravity},
                            {"Kimi Code", &AdapterPaletteSpec::kimiCode}};
    for (const Agent& agent : agents) {
        const OrbPalette palette =
            agent.spec == &AdapterPaletteSpec::claudeCode ? reference : OrbPalette::derive(*agent.spec);
        for (A a : {A::waitingPermission, A::waitingQuestion, A::thinking}) {
            candidates.push_back(
                {fmt::format("{} {}", agent.name, toString(a)), palette.ramps.at(a)[2], *agent.spec});
        }
    }
    return candidates;
}

double clampTo(double v, double lo, double hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace

const OrbPalette& OrbPalette::reference() {
    static const OrbPalette palette = buildReference();
    return palette;
}

const std::vector<OrbPalette::ProximityCandidate>& OrbPalette::proximityCandidates() {
    static const std::vector<ProximityCandidate> candidates = buildCandidates();
    return candidates;
}

OrbPalette OrbPalette::forSpec(const AdapterPaletteSpec& original) {
    AdapterPaletteSpec spec = original;
    spec.chroma = clampTo(spec.chroma, 0.5, 1.3);
    spec.lightness = clampTo(spec.lightness, -0.05, 0.05);
    if (spec.baseHue == 79.85 && spec.chroma == 1.0 && spec.lightness == 0 && !spec.anchorAttention &&
        !spec.attentionHue && !spec.states) {
        return reference();
    }

    OrbPalette palette = derive(spec);
    const OrbPalette& ref = reference();
    palette.ramps[A::error] = ref.ramps.at(A::error);
    palette.accent[A::error] = ref.accent.at(A::error);
    for (ChipSlot slot : allCases<ChipSlot>) palette.chips(slot)[A::error] = ref.chips(slot).at(A::error);
    palette.bg = ref.bg;
    palette.text = ref.text;
    palette.textDim = ref.textDim;
    palette.textFaint = ref.textFaint;
    palette.hair = ref.hair;
    palette.pipEmpty = ref.pipEmpty;

    if (spec.anchorAttention) return palette;
    std::vector<std::pair<double, std::string>> close;
    for (A own : {A::waitingPermission, A::waitingQuestion}) {
        const uint32_t colour = palette.ramps.at(own)[2];
        for (const auto& candidate : proximityCandidates()) {
            if (candidate.spec == spec) continue;
            const double d = OKLab::deltaE(colour, candidate.colour);
            if (!(d < AdapterPaletteSpec::proximityThreshold)) continue;
            close.emplace_back(
                d, fmt::format("proximity: {} hi #{:06x} is {:.1f} deltaE from {} #{:06x} (deutan {:.1f}, protan {:.1f}; "
                               "Machado 2009): pick another attentionHue",
                               toString(own), colour, d, candidate.name, candidate.colour,
                               OKLab::cvdDeltaE(colour, candidate.colour, ColourDeficiency::deuteranomaly),
                               OKLab::cvdDeltaE(colour, candidate.colour, ColourDeficiency::protanomaly)));
        }
    }
    std::stable_sort(close.begin(), close.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < close.size() && i < 3; ++i) palette.notes.push_back(std::move(close[i].second));
    return palette;
}

}  // namespace vazadar
