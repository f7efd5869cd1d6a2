#pragma once
// Everything a key or tile renderer draws with.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Palette/Palette.hpp"

namespace vazadar {

struct Appearance {
    std::unordered_set<AgentKind> keypadAnswerAgents;  // not in the JSON form
    Palette palette = Palette::standard();
    double textSpeed = 40.0;  // characters per second
    double brightness = 1.0;
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes;
    bool textHidden = false;
    bool keyGlyphs = true;
    bool providerAppIcons = true;
    std::unordered_map<AgentKind, std::vector<uint8_t>> providerIconPNGs;  // not in the JSON form
    KeypadTheme keypadTheme = KeypadTheme::frosted;
    std::unordered_map<AgentKind, KeypadTheme> agentKeypadThemes;

    // Side, in pixels, of the square icons in providerIconPNGs.
    static constexpr int64_t providerIconSide = 28;

    static const Appearance& standard();

    // Built from the settings; keypadAnswerAgents and providerIconPNGs start empty.
    static Appearance fromSettings(Palette palette, double textSpeed, double brightness,
                                   std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes, bool textHidden,
                                   bool keyGlyphs, bool providerAppIcons, KeypadTheme keypadTheme,
                                   std::unordered_map<AgentKind, KeypadTheme> agentKeypadThemes);

    // The agent's entry in agentPalettes, else its built-in palette spec.
    AdapterPaletteSpec paletteSpec(const AgentKind& kind) const;
    // The agent's own theme when it has one, else keypadTheme.
    KeypadTheme keypadThemeFor(const std::optional<AgentKind>& kind) const;

    bool operator==(const Appearance&) const = default;
};

void hashInto(Hasher& h, const Appearance& appearance);

JSON toJSON(const Appearance& appearance);
DecodeResult<Appearance> fromJSON(const JSONIn& in, JSONTag<Appearance>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::Appearance);
