#pragma once
// "tool-kinds" (eight sessions each running another kind of tool) and "grid-order-v2" (six
// sessions, one asking a question at 2 s and one finishing at 3 s). Built once, read as copies.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

Scene toolKindsScene();
Scene gridOrderV2Scene();

// Row `index` (0...7) of "tool-kinds": id "kind-<index>", Claude Code running the tool since
// 20 s before the scene epoch.
SessionSnapshot toolKindsSession(int64_t index, std::string title, std::optional<std::string> toolLabel);

}  // namespace vazadar
