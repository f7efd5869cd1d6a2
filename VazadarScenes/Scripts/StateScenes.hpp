#pragma once
// Ten one-session scenes, one per activity a key shows, framed as an orb crop without texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

// "state-permission" ... "state-offline", in their fixed order; built once, read as a copy.
std::vector<Scene> stateScenes();

// The activity of a state scene's session, by the scene's name.
std::optional<SessionActivity> stateSceneActivity(std::string_view sceneName);

// The one session of a state scene: id "s-" + the suffix, Claude Code on "api-server", slot 0.
std::vector<SessionSnapshot> stateSceneSession(const std::string& id, SessionActivity activity, double since,
                                               std::optional<std::string> tool, std::optional<std::string> detail,
                                               std::optional<std::string> message);

}  // namespace vazadar
