#pragma once
// The key-style scenes (eight sessions cycling through activities, in one keypad theme) and
// the themed state scenes (a state scene in a character theme, its loop fitted to the
// character's animation).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarScenes/Model/Scene.hpp"
#include "VazadarScenes/Model/SiteMatte.hpp"
#include "VazadarScenes/Scripts/KeyStyleSegment.hpp"

namespace vazadar {

// The eight rows of the key-style scenes; built once, read as a copy.
std::vector<KeyStyleRow> keyStyleSessionRows();

// "key-styles-<theme>-101-<matte>".
Scene keyStylesScene(KeypadTheme theme, SiteMatte matte);

// A copy of the state scene `stateSceneName` named `name`, in `theme`, with its duration and
// loop fitted to the theme's character animation for the scene's activity; no value when no
// state scene has that name.
std::optional<Scene> themedStateScene(std::string_view stateSceneName, std::string name, KeypadTheme theme);

}  // namespace vazadar
