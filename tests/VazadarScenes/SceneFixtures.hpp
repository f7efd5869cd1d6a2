#pragma once
// Every scene the scene scripts build, for tests that go over all of them, and a bare scene
// for tests of the model.
#include <string>
#include <vector>

#include "VazadarScenes/Model/Scene.hpp"
#include "VazadarScenes/Scripts/GridScenes.hpp"
#include "VazadarScenes/Scripts/HeroScenes.hpp"
#include "VazadarScenes/Scripts/KeyStyleScenes.hpp"
#include "VazadarScenes/Scripts/MediaScenes.hpp"
#include "VazadarScenes/Scripts/ScriptedScenes.hpp"
#include "VazadarScenes/Scripts/StateScenes.hpp"

namespace vazadar::testing {

// A scene without sessions, at every field's default but its length and framing.
inline Scene probeScene(double duration, Framing framing = Framing::pad) {
    return Scene::make({
        .name = "probe",
        .framing = framing,
        .duration = duration,
        .loop = LoopKind::none,
        .poster = 0,
        .warmup = 1.0,
        .textHidden = false,
        .sessions = Scene::SessionsAt([](double) { return std::vector<SessionSnapshot>{}; }),
        .mode = gridAtAllTimes(),
    });
}

inline std::vector<Scene> allScriptedScenes() {
    std::vector<Scene> out = {reorderGlideScene(), focusModeScene(),   agentsTrioScene(),
                              keypadAnswersScene(), heroMotionScene(), heroMixedPadScene(),
                              keyNineHubScene(),    toolKindsScene(),  gridOrderV2Scene(),
                              Media::stateColourKeysScene(), Media::launchKeypadByAgentScene()};
    for (auto& s : stateScenes()) out.push_back(std::move(s));
    for (auto& s : Media::heroMixedPadScenes()) out.push_back(std::move(s));
    for (auto& s : Media::keyNineHubScenes()) out.push_back(std::move(s));
    for (KeypadTheme theme : allCases<KeypadTheme>)
        for (SiteMatte matte : siteMatteAllCases) out.push_back(keyStylesScene(theme, matte));
    for (KeypadTheme theme : characterThemes())
        for (const auto& base : stateScenes()) {
            const std::string word = base.name.substr(std::string("state-").size());
            out.push_back(*themedStateScene(base.name, "state-" + word + "-" + std::string(toString(theme)) + "-110", theme));
        }
    return out;
}

}  // namespace vazadar::testing
