#pragma once
// Turns the stored settings into the frame loop's tuning.
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopTuning.hpp"
#include "VazadarContracts/Services/ProviderIconProviding.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

struct FrameTuning {
    struct Inputs {
        std::optional<std::unordered_map<AgentKind, AdapterPaletteSpec>> agentPalettes;
        bool textHidden = false;
        // Kinds of the outside adapters: their answers are shown.
        std::vector<AgentKind> externalAgents;
        // The icons of the allowed, registered outside adapters that sent one.
        std::vector<AdapterAppIcon> adapterIcons;
        // Set by a demo scene.
        std::optional<KeypadTheme> demoTheme;
        std::optional<std::unordered_set<AgentKind>> demoAnswerAgents;
    };

    // Frames per second from the stored value: 0 or less, or missing, gives 30; above 30 gives 30.
    static int64_t fps(std::optional<int64_t> stored);
    static FrameLoopTuning make(const AppPrefs& prefs, const Inputs& inputs, ProviderIconProviding& icons);
};

}  // namespace vazadar
