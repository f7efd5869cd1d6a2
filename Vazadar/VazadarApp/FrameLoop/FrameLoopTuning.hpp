#pragma once
// The render settings the application hands to the frame loop as one value.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

struct FrameLoopTuning {
    int64_t fps = 30;
    // Minutes without input and without a busy session before the pad counts as idle; below 1 never.
    int64_t idleDimMinutes = 10;
    double orbBrightness = 1.0;
    double textSpeed = 40;
    // Absent keeps the renderer's own palettes.
    std::optional<std::unordered_map<AgentKind, AdapterPaletteSpec>> agentPalettes;
    bool textHidden = false;
    bool keyGlyphs = true;
    bool providerAppIcons = true;
    std::unordered_map<AgentKind, std::vector<uint8_t>> providerIconPNGs;
    std::unordered_map<AgentKind, std::vector<uint8_t>> popoverProviderIconPNGs;
    KeypadTheme keypadTheme = KeypadTheme::frosted;
    std::unordered_map<AgentKind, KeypadTheme> agentKeypadThemes;
    std::unordered_set<AgentKind> keypadAnswerAgents;

    // `base` with the tuning's key settings and the orb brightness.
    Appearance appearance(Appearance base) const {
        base.keypadAnswerAgents = keypadAnswerAgents;
        base.textSpeed = textSpeed;
        base.textHidden = textHidden;
        base.keyGlyphs = keyGlyphs;
        base.providerAppIcons = providerAppIcons;
        base.providerIconPNGs = providerIconPNGs;
        base.keypadTheme = keypadTheme;
        base.agentKeypadThemes = agentKeypadThemes;
        if (agentPalettes) base.agentPalettes = *agentPalettes;
        base.brightness = orbBrightness;
        return base;
    }

    bool operator==(const FrameLoopTuning&) const = default;
};

}  // namespace vazadar
