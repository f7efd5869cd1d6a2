#pragma once
// One authorised launch as the domain core describes it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchAction.hpp"

namespace vazadar {

struct SpawnLaunch {
    std::string runId;
    std::string attemptId;
    std::string provider;  // "claude-code" or "codex"
    std::string model = "default";
    std::string templateName;
    std::string tier;
    std::string workspaceBase;
    std::string objective;
    std::vector<std::string> deliverables;
    int64_t timeLimitSec = 1800;
    std::string runHome;
    std::string configDir;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> networkDestinations;
    std::string credential;  // secret: written only to the attempt's credential file
    std::optional<SpawnDispatchAction> dispatchAction;

    bool operator==(const SpawnLaunch&) const = default;

    // Nothing when a required key is missing or of another type; optional keys of another type
    // take their defaults, a refused dispatch action is simply absent.
    static std::optional<SpawnLaunch> decode(const JSONValue& value);
};

}  // namespace vazadar
