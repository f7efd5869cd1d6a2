#include "VazadarScenes/Catalog/SceneCatalog.hpp"

#include "VazadarScenes/Scripts/GridScenes.hpp"
#include "VazadarScenes/Scripts/HeroScenes.hpp"
#include "VazadarScenes/Scripts/MediaScenes.hpp"
#include "VazadarScenes/Scripts/ScriptedScenes.hpp"
#include "VazadarScenes/Scripts/StateScenes.hpp"
#include "VazadarScenes/Simulator/SimulatorScenes.hpp"

namespace vazadar {

namespace {

void append(std::vector<Scene>& to, std::vector<Scene> scenes) {
    for (auto& scene : scenes) to.push_back(std::move(scene));
}

const std::vector<Scene>& sharedCatalogue() {
    static const std::vector<Scene> scenes = [] {
        std::vector<Scene> out = {heroMixedPadScene(), heroMotionScene(), reorderGlideScene(),
                                  focusModeScene(),    agentsTrioScene(), keypadAnswersScene(),
                                  toolKindsScene(),    gridOrderV2Scene(), keyNineHubScene()};
        append(out, stateScenes());
        return out;
    }();
    return scenes;
}

const std::vector<Scene>& sharedMediaLookup() {
    static const std::vector<Scene> scenes = [] {
        std::vector<Scene> out = {Media::stateColourKeysScene()};
        append(out, Media::keyStyleScenes());
        append(out, Media::siteScenes());
        append(out, simulatorGridScenes());
        append(out, simulatorFocusScenes());
        out.push_back(Media::launchKeypadByAgentScene());
        return out;
    }();
    return scenes;
}

}  // namespace

std::vector<Scene> catalogueScenes() { return sharedCatalogue(); }

std::vector<Scene> mediaLookupScenes() { return sharedMediaLookup(); }

Scene SceneCatalog::defaultScene() { return heroMotionScene(); }

// Declared with the scene; the catalogue comes first, names compare exactly.
std::optional<Scene> Scene::named(std::string_view name) {
    for (const auto* list : {&sharedCatalogue(), &sharedMediaLookup()})
        for (const auto& scene : *list)
            if (scene.name == name) return scene;
    return std::nullopt;
}

}  // namespace vazadar
