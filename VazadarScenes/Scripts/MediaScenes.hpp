#pragma once
// Scenes made for site media, found by name only: "state-colour-keys" and the media copies of
// "hero-motion" and "key-nine-hub" in other keypad themes. Built once, read as copies.
#include <string>
#include <vector>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarScenes/Model/Media.hpp"
#include "VazadarScenes/Model/Scene.hpp"
#include "VazadarScenes/Scripts/KeyStyleSegment.hpp"

namespace vazadar {

// The base scene under another name and theme, never ordering its own sessions, without a
// label clock and without a press gate; everything else is the base's.
Scene mediaCopy(const Scene& base, std::string name, KeypadTheme theme);

// The eight rows of "state-colour-keys"; each row's first segment began before the cycle.
std::vector<KeyStyleRow> stateColourKeyRows();

namespace Media {

Scene stateColourKeysScene();
// "hero-mixed-pad-<theme>-110-dark" for bit, dew, ember, neko, puff, frosted.
std::vector<Scene> heroMixedPadScenes();
// "key-nine-hub-<theme>-110-dark" for bit, dew, ember, neko, puff.
std::vector<Scene> keyNineHubScenes();
// "launch-keypad-by-agent-110-dark": each built-in agent in its own character theme.
Scene launchKeypadByAgentScene();

}  // namespace Media

}  // namespace vazadar
