#pragma once
// Every colour any surface draws for one agent's sessions, derived from its palette spec.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

// Target OKLab lightness and OKLCH chroma of one slot; `r` an explicit hue rotation.
struct PaletteShape {
    double L = 0;
    double C = 0;
    std::optional<double> r;
    bool operator==(const PaletteShape&) const = default;
};

// One chip slot: the activity whose hue family and treatment it takes, and its shape.
struct ChipShape {
    SessionActivity source = SessionActivity::empty;
    PaletteShape shape;
    bool operator==(const ChipShape&) const = default;
};

// The chip shape of each activity that one chip colour set derives.
using ChipShapeTable = std::map<SessionActivity, ChipShape>;

// The four chip colour sets of a palette; the raw values are the members' names.
enum class ChipSlot { glow, glowHi, tagDark, tagLight };

template <>
struct RawValueNames<ChipSlot> {
    static constexpr std::string_view typeName = "ChipSlot";
    static constexpr RawValueTable<ChipSlot, 4> table{{
        {ChipSlot::glow, "chipGlow"},
        {ChipSlot::glowHi, "chipGlowHi"},
        {ChipSlot::tagDark, "chipTagDark"},
        {ChipSlot::tagLight, "chipTagLight"},
    }};
};

struct OrbPalette {
    using ColourMap = std::map<SessionActivity, uint32_t>;

    double requestedHue = 0;  // the palette spec's baseHue in 0...360, before the error band
    double baseHue = 0;       // resolved base hue
    double direction = 1;     // +1 or -1: sense of ordinary activities' hue rotations
    std::map<SessionActivity, std::vector<uint32_t>> ramps;  // darkest first
    ColourMap accent;
    uint32_t caret = 0;
    ColourMap chipGlow;
    ColourMap chipGlowHi;
    ColourMap chipTagDark;
    ColourMap chipTagLight;
    uint32_t bg = 0x0B0908;
    uint32_t text = 0xF2E8DC;
    uint32_t textDim = 0xA39482;
    uint32_t textFaint = 0x6B5F52;
    uint32_t hair = 0x231D18;
    uint32_t pipEmpty = 0x2A2420;
    std::vector<std::string> notes;

    // The derivation from a palette spec; pure and deterministic, never fails.
    static OrbPalette derive(const AdapterPaletteSpec& spec);
    // The palette every surface draws for a palette spec: the reference for the default palette spec,
    // otherwise the derivation with the reference's error and neutral colours and the
    // proximity check of its attention colours.
    static OrbPalette forSpec(const AdapterPaletteSpec& spec);
    // The hand-tuned palette of the default palette spec.
    static const OrbPalette& reference();

    // Fills the four chip colours of waitingQuestion from its ramp and accent.
    void fillQuestionChips();

    // One chip colour set: chipGlow, chipGlowHi, chipTagDark or chipTagLight.
    ColourMap& chips(ChipSlot slot);
    const ColourMap& chips(ChipSlot slot) const;

    // Shared tables, built once.
    static const std::map<SessionActivity, double>& hueOffsets();
    static const std::map<SessionActivity, std::vector<PaletteShape>>& rampShapes();
    static const std::map<SessionActivity, PaletteShape>& accentShapes();
    static const ChipShapeTable& chipShapes(ChipSlot slot);
    // Rotation of the waitingPermission hi step: 33 + (0.6471 - 0.75) x -32.
    static double attentionRotation();

    struct ProximityCandidate {
        std::string name;
        uint32_t colour = 0;
        AdapterPaletteSpec spec;
    };
    // The sixteen colours attention colours are kept apart from.
    static const std::vector<ProximityCandidate>& proximityCandidates();

    bool operator==(const OrbPalette&) const = default;
};

void hashInto(Hasher& h, const OrbPalette& palette);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::OrbPalette);
