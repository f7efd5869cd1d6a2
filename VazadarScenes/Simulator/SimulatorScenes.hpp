#pragma once
// The keypad simulator's scenes: five grid scenes and nine focus scenes for every keypad theme
// and matte. The matte enters only the name.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarScenes/Model/Scene.hpp"
#include "VazadarScenes/Model/SiteMatte.hpp"

namespace vazadar {

// "wait", "a1b1", "a0b2", "aonly", "bonly".
std::span<const std::string_view> simulatorGridVariants();
// "appr-loop", "appr-allow", "appr-deny", "q-enter", "q-loop", "q-sel1-loop", "q-sel2-loop",
// "q-send1", "q-send2".
std::span<const std::string_view> simulatorFocusVariants();
// Every keypad theme, in declaration order.
std::span<const KeypadTheme> simulatorThemes();

// "sim-<theme>-<matte>-<variant>" and "sim-<theme>-<matte>-focus-<variant>".
std::string simulatorGridSceneName(std::string_view variant, KeypadTheme theme, SiteMatte matte);
std::string simulatorFocusSceneName(std::string_view variant, KeypadTheme theme, SiteMatte matte);

// Any other variant string plays both actors waiting.
Scene simulatorGridScene(std::string_view variant, KeypadTheme theme, SiteMatte matte);
Scene simulatorFocusScene(std::string_view variant, KeypadTheme theme, SiteMatte matte);

// Theme-major, then matte, then variant: 60 grid and 108 focus scenes; built once, read as copies.
std::vector<Scene> simulatorGridScenes();
std::vector<Scene> simulatorFocusScenes();

}  // namespace vazadar
