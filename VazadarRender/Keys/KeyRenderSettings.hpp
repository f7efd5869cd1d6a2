#pragma once
// What the keypad renderer's parts read from its settings: the appearance and what is
// derived from it (fonts, provider icons, brightness table) and the hub switches.
#include <algorithm>
#include <unordered_map>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/Keys/KeyWorker.hpp"
#include "VazadarRender/Text/FontSet.hpp"

namespace vazadar {

struct KeyRenderSettings {
    Appearance appearance;
    FontSetRef fonts;
    std::unordered_map<AgentKind, KeyGlyph::Mark> providerIcons;
    BrightnessTable brightness;
    bool legacyHubLayout = false;
    bool hubReduceMotion = false;

    // Characters per second of typed text, never below one.
    double textSpeed() const { return std::max(appearance.textSpeed, 1.0); }
};

}  // namespace vazadar
