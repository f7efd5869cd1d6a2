#pragma once
// A run ready to start: its request, its workspace and where its output goes.
#include <filesystem>
#include <string>

#include "VazadarServiceHost/Spawn/SpawnRequest.hpp"

namespace vazadar {

struct PreparedSpawn {
    SpawnRequest request;
    std::string workspace;
    std::filesystem::path outputPath;

    bool operator==(const PreparedSpawn&) const = default;
};

}  // namespace vazadar
