#pragma once
// The compact colour identity of one agent, from which its orb palette is derived.
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Palette/StateColours.hpp"

namespace vazadar {

struct AdapterPaletteSpec {
    double baseHue = 79.85;      // OKLCH hue in degrees; stored as given
    double chroma = 1.0;         // multiplier; the derivation clamps it to 0.5...1.3
    double lightness = 0;        // offset; the derivation clamps it to -0.05...0.05
    bool anchorAttention = false;
    std::optional<double> attentionHue;
    std::optional<std::map<SessionActivity, uint32_t>> states;  // override colours 0xRRGGBB

    static const AdapterPaletteSpec claudeCode;
    static const AdapterPaletteSpec codex;
    static const AdapterPaletteSpec zcode;
    static const AdapterPaletteSpec antigravity;
    static const AdapterPaletteSpec kimiCode;

    static constexpr double errorHue = 30.9;
    static constexpr double errorBand = 45.0;
    static constexpr double attentionSpanLower = 18.9;
    static constexpr double attentionSpanUpper = 55.0;
    static constexpr double calmArcLower = 80;
    static constexpr double calmArcUpper = 280;
    static constexpr double proximityThreshold = 10.0;

    // The activities whose colour `states` may override (all but empty and error).
    static const std::set<SessionActivity>& overridableStates();

    // The built-in palette spec of a kind; every kind without its own palette spec gets claudeCode.
    static AdapterPaletteSpec defaults(const AgentKind& kind);
    // The palette every agent gets while keys are coloured by state instead of by agent.
    static AdapterPaletteSpec fromStateColours(const StateColours& colours);

    // baseHue in 0...360, moved out of the error band.
    double resolvedBaseHue() const;
    // The override colour used for every slot of an activity, with the fallbacks
    // tool/streaming -> thinking and waitingQuestion -> waitingPermission.
    std::optional<uint32_t> stateColour(SessionActivity activity) const;
    // The colour's OKLab hue when it lies less than 15 degrees from the error hue.
    static std::optional<double> hueNearErrorHue(uint32_t colour);

    bool operator==(const AdapterPaletteSpec&) const = default;
};

void hashInto(Hasher& h, const AdapterPaletteSpec& spec);

JSON toJSON(const AdapterPaletteSpec& spec);
DecodeResult<AdapterPaletteSpec> fromJSON(const JSONIn& in, JSONTag<AdapterPaletteSpec>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AdapterPaletteSpec);
