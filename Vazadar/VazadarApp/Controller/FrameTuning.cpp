#include "Vazadar/VazadarApp/Controller/FrameTuning.hpp"

#include <algorithm>

#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;

std::unordered_map<AgentKind, std::vector<uint8_t>> bytes(const ProviderIconProviding::IconMap& icons) {
    std::unordered_map<AgentKind, std::vector<uint8_t>> out;
    for (const auto& [agent, png] : icons) out.emplace(agent, std::vector<uint8_t>(png.begin(), png.end()));
    return out;
}

}  // namespace

int64_t FrameTuning::fps(std::optional<int64_t> stored) {
    const int64_t value = stored.value_or(Key::Default::targetFPS);
    return value <= 0 ? 30 : std::min<int64_t>(value, 30);
}

FrameLoopTuning FrameTuning::make(const AppPrefs& prefs, const Inputs& inputs, ProviderIconProviding& icons) {
    const auto& store = *prefs.defaults;
    FrameLoopTuning tuning;
    tuning.fps = fps(store.integer(Key::targetFPS));
    tuning.idleDimMinutes = std::max<int64_t>(store.integer(Key::idleDimMinutes).value_or(Key::Default::idleDimMinutes), 0);
    tuning.orbBrightness = 1.0;
    tuning.textSpeed = 18.0;
    tuning.agentPalettes = inputs.agentPalettes;
    tuning.textHidden = inputs.textHidden;
    tuning.keyGlyphs = store.boolean(Key::keyGlyphs).value_or(Key::Default::keyGlyphs);
    tuning.providerAppIcons = store.boolean(Key::providerAppIcons).value_or(Key::Default::providerAppIcons);
    const bool iconsOn = tuning.keyGlyphs && tuning.providerAppIcons;
    tuning.providerIconPNGs = bytes(icons.icons(iconsOn, inputs.adapterIcons));
    tuning.popoverProviderIconPNGs = bytes(icons.retinaIcons(iconsOn, inputs.adapterIcons));
    if (!iconsOn) {
        tuning.providerIconPNGs.clear();
        tuning.popoverProviderIconPNGs.clear();
    }
    if (inputs.demoTheme) {
        tuning.keypadTheme = *inputs.demoTheme;
    } else {
        tuning.keypadTheme = prefs.keypadTheme();
        for (const auto& [agent, theme] : prefs.agentKeypadThemes()) tuning.agentKeypadThemes.emplace(AgentKind(agent), theme);
    }
    if (inputs.demoAnswerAgents) {
        tuning.keypadAnswerAgents = *inputs.demoAnswerAgents;
    } else {
        tuning.keypadAnswerAgents.insert(AgentKind::builtIns().begin(), AgentKind::builtIns().end());
        tuning.keypadAnswerAgents.insert(inputs.externalAgents.begin(), inputs.externalAgents.end());
    }
    return tuning;
}

}  // namespace vazadar
