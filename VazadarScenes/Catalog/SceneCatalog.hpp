#pragma once
// The demo scenes the application knows by name: the nineteen offered for choosing, and the
// scenes made for site media, found only by their exact names.
#include <optional>
#include <string_view>
#include <vector>

#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

// "hero-mixed-pad" ... "key-nine-hub", then the ten state scenes; built once, read as a copy.
std::vector<Scene> catalogueScenes();
// "state-colour-keys", the key-style scenes, the site scenes, the simulator's grid and focus
// scenes and "launch-keypad-by-agent-110-dark": 243 scenes; built once, read as a copy.
std::vector<Scene> mediaLookupScenes();

// The catalogue as the Developer tab reads it.
struct SceneCatalog {
    static std::vector<Scene> scenes() { return catalogueScenes(); }
    // "hero-motion".
    static Scene defaultScene();
};

}  // namespace vazadar
